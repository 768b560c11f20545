// Certificate authorities that the program trusts besides the system's store, for
// example the CA of a course server that ships with the program.
//
//   network::addTrustedCertificates(caFile);   // once, at start
//
// Every HTTP request and download started afterwards accepts a server whose chain
// ends at one of the file's certificates, as well as one the system store vouches
// for: the file is added to the store, never put in its place. Chain and host name
// are checked either way; nothing here can turn a check off.
#pragma once

#include <string>
#include <vector>

namespace cocos2d {
namespace network {

// Trusts the certificates of the PEM file for transfers started from now on. The
// file is read afresh when each transfer starts, so a file that appears or changes
// later counts from the next transfer. A file that is missing, unreadable or holds
// no certificate adds nothing; that is logged once (and once more only after the
// file was readable in between). "" and a file already added change nothing.
// Thread-safe.
void addTrustedCertificates(const std::string& pemFile);

// Forgets every added file: later transfers trust the system store alone.
void clearTrustedCertificates();

// The added files, in the order they were added.
std::vector<std::string> trustedCertificateFiles();

} // namespace network
} // namespace cocos2d
