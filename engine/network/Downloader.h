// File downloads on the layer's transfer thread, reported on the main thread.
//
//   auto downloader = std::make_shared<network::Downloader>(hints);
//   downloader->onTaskProgress = ...;
//   downloader->onFileTaskSuccess = ...;
//   downloader->onTaskError = ...;
//   downloader->createDownloadFileTask(url, path, "id");
//
// Data goes to storagePath + the temporary suffix; a complete transfer is renamed
// over storagePath (replacing a file already there) before onFileTaskSuccess runs.
// A temporary file left from an earlier attempt is deleted first: every transfer
// starts from byte zero. A failed task leaves no temporary file behind.
//
// Up to 5 redirects are followed. A download that starts on https is never
// redirected to anything but https; one that starts on http may go to http or
// https. A refused redirect fails the task like a connection error
// (ERROR_IMPL_INTERNAL with libcurl's code 1, 47 for too many redirects).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cocos2d {
namespace network {

class DownloadTask {
public:
    static constexpr int ERROR_NO_ERROR = 0;
    // Refused before starting: empty storage path, or a URL that is not http(s).
    static constexpr int ERROR_INVALID_PARAMS = -1;
    // The temporary file could not be created or written (internal code: errno).
    static constexpr int ERROR_FILE_OP_FAILED = -2;
    // The transfer failed. Internal code: the HTTP status for an answer outside
    // 200-299, otherwise libcurl's code (28 for the stall limit, 18 for a body
    // shorter than its Content-Length, 1 for a refused redirect).
    static constexpr int ERROR_IMPL_INTERNAL = -3;
    // The complete temporary file could not be renamed over the storage path.
    static constexpr int ERROR_RENAME_FILE_FAILED = -7;

    DownloadTask(std::string identifier, std::string requestURL, std::string storagePath)
        : identifier(std::move(identifier)), requestURL(std::move(requestURL)), storagePath(std::move(storagePath))
    {
    }

    const std::string identifier;
    const std::string requestURL;
    const std::string storagePath;
};

struct DownloaderHints {
    // Tasks of one downloader transferring at the same time; later ones wait.
    // 0 counts as 1.
    std::uint32_t countOfMaxProcessingTasks = 1;
    // Stall limit: a task fails when it has no connection, or receives no byte, for
    // this many seconds. Not a limit on the whole transfer. 0 counts as 10.
    std::uint32_t timeoutInSeconds = 10;
    // Appended to the storage path for the file being written. "" counts as ".tmp".
    std::string tempFileNameSuffix = ".tmp";
};

namespace detail {
struct DownloaderCore;
}

// Own it through std::shared_ptr. Dropping the last reference cancels its
// transfers, and none of its callbacks runs afterwards, not even one already
// queued for the main thread. While one of its callbacks runs the layer holds a
// reference, so the callback may drop (or replace) the downloader: it is
// destroyed after the callback returns.
class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Starts at once unless countOfMaxProcessingTasks tasks are already running.
    // Every outcome, a refusal included, is reported at a later tick.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    const DownloaderHints& getHints() const;

    // All run on the main thread. Progress comes at most once per tick per task:
    // bytes since the last call, the running total and the expected total (<= 0
    // while unknown).
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr)>
        onTaskError;

private:
    std::shared_ptr<detail::DownloaderCore> _core;
};

} // namespace network
} // namespace cocos2d
