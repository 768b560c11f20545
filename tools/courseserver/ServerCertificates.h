// The demo course server's certificates in its state folder:
//   ca.pem          its own certificate authority, P-256, "Classbridge demo course CA",
//                   CA:TRUE with path length 0, keyCertSign only, and a critical name
//                   constraint that permits only IP 127.0.0.1/32 and DNS localhost, so
//                   even a program that trusts it cannot be fooled about any other host
//   server.pem      the server certificate it issued (IP:127.0.0.1, DNS:localhost,
//                   serverAuth)
//   server-key.pem  the server certificate's key, readable by its owner only (0600)
// Both certificates are valid for one year. The authority's own key lives only in
// memory while it signs: it is never written, so nothing can issue another
// certificate under it later.
#pragma once

#include <string>

namespace courseserver {

// Reuses the three files when they are readable, belong together and stay valid for
// at least 7 more days; otherwise makes a new authority and server certificate and
// replaces all three. `note` says which happened and why. False with the reason when
// the files cannot be written.
bool prepareCertificates(const std::string& stateFolder, std::string& note, std::string& error);

} // namespace courseserver
