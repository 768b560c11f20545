/*
 * Hands test settings to the shared transfer engine and reads back its transfer count.
 */
#include "network/NetworkTesting.h"

#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "network/TransferEngine.h"

namespace cocos2d {
namespace network {

bool setTransportTestSettings(const TransportTestSettings& settings)
{
    // An empty path skips this check, which opens the file without parsing it.
    if (!settings.extraCAFile.empty() && !std::ifstream(std::filesystem::u8path(settings.extraCAFile))) {
        CCLOG("Network: cannot read the CA file %s", settings.extraCAFile.c_str());
        return false;
    }
    detail::TransferEngine::TestSettings engineSettings;
    engineSettings.caFile = settings.extraCAFile;
    engineSettings.loopbackOnly = settings.loopbackOnly;
    // Replaces both settings together: a default-valued field undoes an earlier call's.
    detail::TransferEngine::instance().setTestSettings(engineSettings);
    return true;
}

std::size_t activeTransferCount()
{
    // Includes transfers still queued for the worker.
    return detail::TransferEngine::instance().activeCount();
}

} // namespace network
} // namespace cocos2d
