/*
 * Downloads files over HTTP into a temporary file and renames it over the storage path once
 * complete. A new task becomes a job in the core's waiting queue; pump moves jobs to the active
 * list up to the limit, and startJob hands each to the transfer engine or to the fake registry.
 * FileTransfer writes the body on the worker thread and queues progress and the end to the main
 * thread, where the deliver functions call the owner's callbacks. Jobs refer to the core weakly,
 * so deliveries that outlive the downloader do nothing.
 */
#include "network/Downloader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "network/NetworkTesting.h"
#include "network/TransferEngine.h"

namespace fs = std::filesystem;

namespace cocos2d {
namespace network {
namespace detail {

// How a job ended, carried to deliverEnd. What `internal` means depends on the failure: an errno,
// a filesystem error value, a curl code or an HTTP status.
struct DownloadEnd {
    bool success = false;
    int code = DownloadTask::ERROR_NO_ERROR;
    int internal = 0;
    std::string message;
};

// One task's state, shared by the main thread, the worker and queued deliveries.
struct DownloadJob {
    std::shared_ptr<const DownloadTask> task;
    // Weak because the core owns the job through its lists; a strong pointer would form a cycle
    // and keep the core alive after its downloader.
    std::weak_ptr<DownloaderCore> core;
    std::string tempPath;
    std::chrono::milliseconds stallLimit{10000};
    // Stays 0 for jobs that never reach the engine (refused or fake ones), and the destructor
    // skips those.
    TransferEngine::Id transfer = 0;

    // Written by the worker (or the fake backend), read at delivery.
    std::atomic<std::int64_t> received{0};
    // -1 while the size is unknown.
    std::atomic<std::int64_t> expected{-1};
    // A progress delivery is queued and has not run yet.
    std::atomic<bool> progressQueued{false};

    // Main thread only.
    std::int64_t reported = 0;
    // Lets a first report of 0 bytes through, which the comparison with `reported` would otherwise
    // drop.
    bool reportedOnce = false;
    // Set once by deliverEnd; a progress delivery that runs later sees it and returns.
    bool ended = false;
};

// Shared by a fake backend and the downloaders constructed while it is installed. Entries are
// never removed, so an index stays valid as an identifier. The mutex guards both vectors.
struct FakeDownloadRegistry {
    struct Task {
        FakeDownloaderBackend::TaskRecord record;
        std::weak_ptr<DownloadJob> job;
        // Set when an end is accepted, before its delivery runs, so a second end for the same task
        // is refused.
        bool endPushed = false;
    };
    std::mutex mutex;
    std::vector<FakeDownloaderBackend::DownloaderRecord> downloaders;
    std::vector<Task> tasks;
};

// What a downloader's deliveries reach; it lives exactly as long as the
// downloader, so a delivery that finds it gone does nothing.
struct DownloaderCore {
    Downloader* owner = nullptr;
    std::weak_ptr<Downloader> weakOwner;
    bool ownedShared = false;
    DownloaderHints hints;
    std::shared_ptr<FakeDownloadRegistry> fake;
    std::size_t fakeIndex = 0;
    std::vector<std::shared_ptr<DownloadJob>> active;
    std::deque<std::shared_ptr<DownloadJob>> waiting;
};

namespace {

// Guards only the choice of current registry; the registry's contents have their own mutex.
std::mutex s_fakeMutex;
std::shared_ptr<FakeDownloadRegistry> s_fakeRegistry;

// Paths are UTF-8 throughout; on Windows a plain narrow string would be read in the system code
// page instead.
fs::path fsPath(const std::string& utf8)
{
    return fs::u8path(utf8);
}

std::FILE* openForWrite(const std::string& utf8)
{
#ifdef _WIN32
    return _wfopen(fsPath(utf8).c_str(), L"wb");
#else
    return std::fopen(utf8.c_str(), "wb");
#endif
}

void removeQuietly(const std::string& utf8)
{
    std::error_code ec;
    fs::remove(fsPath(utf8), ec);
}

bool isHttpUrl(const std::string& url)
{
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Renames the finished temporary file over the storage path.
DownloadEnd moveIntoPlace(const DownloadJob& job)
{
    std::error_code ec;
    // Rename replaces an existing file, so an earlier download at the storage path stays whole
    // until this point.
    fs::rename(fsPath(job.tempPath), fsPath(job.task->storagePath), ec);
    if (ec) {
        removeQuietly(job.tempPath);
        return {false, DownloadTask::ERROR_RENAME_FILE_FAILED, ec.value(),
                "Cannot rename " + job.tempPath + " to " + job.task->storagePath + ": " + ec.message()};
    }
    return {true, DownloadTask::ERROR_NO_ERROR, 0, ""};
}

// The layer's reference to the downloader while its callback runs. Null owner:
// the downloader is gone or being destroyed.
std::shared_ptr<Downloader> holdOwner(const DownloaderCore& core, Downloader*& owner)
{
    // With shared ownership a failed lock means destruction has begun, and the returned pointer
    // keeps the downloader alive through the callback. Otherwise the raw pointer is used and
    // nothing is held.
    if (core.ownedShared) {
        std::shared_ptr<Downloader> keep = core.weakOwner.lock();
        owner = keep.get();
        return keep;
    }
    owner = core.owner;
    return nullptr;
}

// Declared ahead because pump calls it, while its body needs FileTransfer, defined further down.
void startJob(const std::shared_ptr<DownloaderCore>& core, const std::shared_ptr<DownloadJob>& job);

void pump(const std::shared_ptr<DownloaderCore>& core)
{
    // At least 1, as the constructor ensures; with 0 no job would ever start. With a limit of 2
    // and five jobs waiting, two start and the rest wait for deliverEnd to free a slot.
    const std::size_t limit = core->hints.countOfMaxProcessingTasks;
    while (!core->waiting.empty() && core->active.size() < limit) {
        auto job = core->waiting.front();
        core->waiting.pop_front();
        startJob(core, job);
    }
}

void deliverProgress(const std::shared_ptr<DownloadJob>& job)
{
    // Cleared first: progress arriving from now on is delivered at the next tick.
    job->progressQueued = false;
    auto core = job->core.lock();
    if (!core || job->ended) return;
    Downloader* owner = nullptr;
    auto keep = holdOwner(*core, owner);
    if (!owner) return;
    const std::int64_t total = job->received;
    const std::int64_t expected = job->expected;
    // Nothing new since the last report. Chunks of 4096 and 1000 bytes arriving before one
    // delivery give a single callback with delta 5096.
    if (job->reportedOnce && total <= job->reported) return;
    const std::int64_t delta = total - job->reported;
    job->reported = total;
    job->reportedOnce = true;
    // A copy, so the callback may replace the handler or drop the downloader while it is running.
    auto callback = owner->onTaskProgress;
    if (callback) callback(*job->task, delta, total, expected);
}

void deliverEnd(const std::shared_ptr<DownloadJob>& job, const DownloadEnd& end)
{
    auto core = job->core.lock();
    if (!core || job->ended) return;
    job->ended = true;
    // The slot must be freed before pump, or a full active list would keep the next job waiting.
    // Pumping before the callback also puts tasks created inside the callback behind those already
    // waiting.
    core->active.erase(std::remove(core->active.begin(), core->active.end(), job), core->active.end());
    pump(core);
    Downloader* owner = nullptr;
    auto keep = holdOwner(*core, owner);
    if (!owner) return;
    if (end.success) {
        auto callback = owner->onFileTaskSuccess;
        if (callback) callback(*job->task);
    } else {
        auto callback = owner->onTaskError;
        if (callback) callback(*job->task, end.code, end.internal, end.message);
    }
    // `keep` goes last: a downloader dropped inside its callback dies here.
}

void queueProgress(const std::shared_ptr<DownloadJob>& job)
{
    // At most one progress delivery per job is pending. If one is, it will read the newer byte
    // count when it runs, so a fast transfer does not flood the main thread.
    if (job->progressQueued.exchange(true)) return;
    postToMainThread([job] { deliverProgress(job); });
}

void queueEnd(const std::shared_ptr<DownloadJob>& job, DownloadEnd end)
{
    // Capturing the job keeps it alive until delivery, even after the transfer has been released.
    postToMainThread([job, end = std::move(end)] { deliverEnd(job, end); });
}

// A download into the temporary file, on the worker thread.
class FileTransfer : public Transfer {
public:
    explicit FileTransfer(std::shared_ptr<DownloadJob> job) : _job(std::move(job)) {}
    ~FileTransfer() override { closeFile(); }

    // Makes room for the temporary file and sets the request options. A failure queues its own
    // error before returning false.
    bool prepare(CURL* easy) override
    {
        const fs::path temp = fsPath(_job->tempPath);
        std::error_code ec;
        // The error is ignored here because a missing folder makes the open below fail, and that
        // is reported.
        if (temp.has_parent_path()) fs::create_directories(temp.parent_path(), ec);
        // A stale temporary file is never continued: the new transfer starts at zero.
        fs::remove(temp, ec);
        _file = openForWrite(_job->tempPath);
        if (!_file) {
            // Saved at once, since building the message could change errno.
            const int error = errno;
            queueEnd(_job, {false, DownloadTask::ERROR_FILE_OP_FAILED, error, "Cannot create " + _job->tempPath});
            return false;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        return true;
    }

    bool receive(CURL* easy, const char* data, std::size_t size) override
    {
        // Checked at the first piece of body, when the final response's status and length are
        // known. A response without a body never gets here, so outcome falls back to the result's
        // status.
        if (!_statusChecked) {
            _statusChecked = true;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &_status);
            if (_status < 200 || _status > 299) {
                // An error page is not written into the file.
                _badStatus = true;
                return false;
            }
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // A zero or unknown length is stored as -1, which turns off the length check in
            // outcome.
            _job->expected = length > 0 ? static_cast<std::int64_t>(length) : -1;
        }
        if (std::fwrite(data, 1, size, _file) != size) {
            _writeErrno = errno;
            _writeFailed = true;
            return false;
        }
        _job->received += static_cast<std::int64_t>(size);
        queueProgress(_job);
        return true;
    }

    // Closes the file first, because fclose flushes buffered data and Windows generally refuses to
    // rename an open file. The rename happens here on the worker, so the file is in place before
    // the success callback runs.
    void finished(CURL*, const TransferResult& result) override
    {
        const bool closed = closeFile();
        DownloadEnd end = outcome(result, closed);
        if (end.success) {
            end = moveIntoPlace(*_job);
        } else {
            removeQuietly(_job->tempPath);
        }
        queueEnd(_job, std::move(end));
    }

    // Queues no end, so a cancelled job makes no callback from here.
    void cancelled() override
    {
        closeFile();
        removeQuietly(_job->tempPath);
    }

private:
    DownloadEnd outcome(const TransferResult& result, bool closed) const
    {
        const long status = _statusChecked ? _status : result.status;
        // Tested before the curl code because receive stops the transfer itself on a bad status. A
        // 404 page is thus reported as "HTTP status 404" and not as an aborted transfer; the write
        // failure below comes early for the same reason.
        if (_badStatus || (result.code == CURLE_OK && (status < 200 || status > 299))) {
            return {false, DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(status),
                    "HTTP status " + std::to_string(status)};
        }
        if (_writeFailed) {
            return {false, DownloadTask::ERROR_FILE_OP_FAILED, _writeErrno, "Cannot write " + _job->tempPath};
        }
        if (result.code != CURLE_OK) {
            return {false, DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(result.code), result.message};
        }
        // A failed close can mean that buffered bytes never reached the disk, even though each
        // fwrite succeeded.
        if (!closed) {
            return {false, DownloadTask::ERROR_FILE_OP_FAILED, 0, "Cannot write " + _job->tempPath};
        }
        const std::int64_t expected = _job->expected;
        const std::int64_t received = _job->received;
        // With a Content-Length of 1000 and 900 bytes received, the task fails instead of leaving
        // a truncated file at the storage path.
        if (expected > 0 && received != expected) {
            return {false, DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(CURLE_PARTIAL_FILE),
                    "Body shorter than its Content-Length (" + std::to_string(received) + " of " +
                        std::to_string(expected) + " bytes)"};
        }
        return {true, DownloadTask::ERROR_NO_ERROR, 0, ""};
    }

    // Returns true when there is nothing to close. Clearing the handle lets finished, cancelled
    // and the destructor all call it without closing twice.
    bool closeFile()
    {
        if (!_file) return true;
        const bool ok = std::fclose(_file) == 0;
        _file = nullptr;
        return ok;
    }

    std::shared_ptr<DownloadJob> _job;
    std::FILE* _file = nullptr;
    bool _statusChecked = false;
    long _status = 0;
    bool _badStatus = false;
    bool _writeFailed = false;
    int _writeErrno = 0;
};

void startJob(const std::shared_ptr<DownloaderCore>& core, const std::shared_ptr<DownloadJob>& job)
{
    // Added before the checks, so a refused job also holds a slot until deliverEnd removes it.
    // Refusals are queued like other ends, which keeps a single path to the callbacks.
    core->active.push_back(job);
    const DownloadTask& task = *job->task;
    // The temporary path would be the bare suffix here, such as ".tmp", so no file is removed.
    if (task.storagePath.empty()) {
        queueEnd(job, {false, DownloadTask::ERROR_INVALID_PARAMS, 0, "No storage path"});
        return;
    }
    if (!isHttpUrl(task.requestURL)) {
        removeQuietly(job->tempPath);
        queueEnd(job, {false, DownloadTask::ERROR_INVALID_PARAMS, 0,
                       "Refused URL (only http and https are downloaded): " + task.requestURL});
        return;
    }
    // No network is used; the job stays active until the test calls succeed or fail on its record.
    if (core->fake) {
        std::lock_guard<std::mutex> lock(core->fake->mutex);
        FakeDownloadRegistry::Task entry;
        entry.record.url = task.requestURL;
        entry.record.storagePath = task.storagePath;
        entry.record.identifier = task.identifier;
        entry.record.downloader = core->fakeIndex;
        entry.job = job;
        core->fake->tasks.push_back(std::move(entry));
        return;
    }
    auto transfer = std::make_shared<FileTransfer>(job);
    transfer->url = task.requestURL;
    transfer->stallLimit = job->stallLimit;
    job->transfer = TransferEngine::instance().start(transfer);
}

} // namespace
} // namespace detail

// ---- Downloader ------------------------------------------------------------------

Downloader::Downloader() : Downloader(DownloaderHints{}) {}

// Replaces hints that would break the job flow: a zero limit would start nothing, and an empty
// suffix would make the temporary path equal the storage path. The fake registry is picked up here
// once, so a downloader built before the fake backend keeps using the network.
Downloader::Downloader(const DownloaderHints& hints) : _core(std::make_shared<detail::DownloaderCore>())
{
    _core->owner = this;
    _core->hints = hints;
    if (_core->hints.countOfMaxProcessingTasks == 0) _core->hints.countOfMaxProcessingTasks = 1;
    if (_core->hints.timeoutInSeconds == 0) _core->hints.timeoutInSeconds = 10;
    if (_core->hints.tempFileNameSuffix.empty()) _core->hints.tempFileNameSuffix = ".tmp";
    {
        std::lock_guard<std::mutex> lock(detail::s_fakeMutex);
        _core->fake = detail::s_fakeRegistry;
    }
    if (_core->fake) {
        std::lock_guard<std::mutex> lock(_core->fake->mutex);
        _core->fakeIndex = _core->fake->downloaders.size();
        // Records the hints as the caller passed them, before the corrections above.
        _core->fake->downloaders.push_back({hints, true});
    }
}

Downloader::~Downloader()
{
    // Only active jobs can have a transfer to cancel; waiting ones are dropped together with the
    // core.
    for (const auto& job : _core->active) {
        if (job->transfer) detail::TransferEngine::instance().cancel(job->transfer);
    }
    if (_core->fake) {
        std::lock_guard<std::mutex> lock(_core->fake->mutex);
        _core->fake->downloaders[_core->fakeIndex].alive = false;
    }
}

const DownloaderHints& Downloader::getHints() const
{
    return _core->hints;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier)
{
    // Shared ownership cannot be seen in the constructor, where weak_from_this is still empty, so
    // it is detected when a task is created. Once found it is kept.
    if (!_core->ownedShared) {
        std::weak_ptr<Downloader> self = weak_from_this();
        if (!self.expired()) {
            _core->weakOwner = self;
            _core->ownedShared = true;
        }
    }
    auto task = std::make_shared<const DownloadTask>(identifier, srcUrl, storagePath);
    auto job = std::make_shared<detail::DownloadJob>();
    job->task = task;
    job->core = _core;
    // For "a.zip" and the suffix ".tmp" this is "a.zip.tmp", in the same folder as the target, so
    // the rename stays within one directory.
    job->tempPath = storagePath + _core->hints.tempFileNameSuffix;
    job->stallLimit = std::chrono::seconds(_core->hints.timeoutInSeconds);
    _core->waiting.push_back(job);
    // Starts the job at once if a slot is free; otherwise it waits for an earlier one to end.
    detail::pump(_core);
    return task;
}

// ---- fake backend ------------------------------------------------------------------

namespace {

// The live job of a recorded task, or null when the task has ended or its
// downloader is gone. Marks the end as pushed when `ending`.
std::shared_ptr<detail::DownloadJob> fakeJob(detail::FakeDownloadRegistry& registry, std::size_t index, bool ending)
{
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (index >= registry.tasks.size() || registry.tasks[index].endPushed) return nullptr;
    // The registry holds jobs weakly, so recording a task does not prolong its life after it has
    // ended.
    auto job = registry.tasks[index].job.lock();
    if (!job || job->core.expired()) return nullptr;
    // Done under the same lock as the check, so of two competing ends only one gets the job.
    if (ending) registry.tasks[index].endPushed = true;
    return job;
}

} // namespace

// Installs a new registry as the current one, replacing that of any earlier fake. Only downloaders
// constructed from now on use it.
FakeDownloaderBackend::FakeDownloaderBackend() : _registry(std::make_shared<detail::FakeDownloadRegistry>())
{
    std::lock_guard<std::mutex> lock(detail::s_fakeMutex);
    detail::s_fakeRegistry = _registry;
}

FakeDownloaderBackend::~FakeDownloaderBackend()
{
    std::lock_guard<std::mutex> lock(detail::s_fakeMutex);
    // A newer fake may have taken over; destroying an older one must not uninstall it. Downloaders
    // already attached keep the registry alive through their own pointer.
    if (detail::s_fakeRegistry == _registry) detail::s_fakeRegistry.reset();
}

std::size_t FakeDownloaderBackend::downloaderCount() const
{
    std::lock_guard<std::mutex> lock(_registry->mutex);
    return _registry->downloaders.size();
}

FakeDownloaderBackend::DownloaderRecord FakeDownloaderBackend::downloader(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(_registry->mutex);
    // Returns a copy, so the caller needs no lock; an index out of range gives a default record.
    return index < _registry->downloaders.size() ? _registry->downloaders[index] : DownloaderRecord{};
}

std::size_t FakeDownloaderBackend::taskCount() const
{
    std::lock_guard<std::mutex> lock(_registry->mutex);
    return _registry->tasks.size();
}

FakeDownloaderBackend::TaskRecord FakeDownloaderBackend::task(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(_registry->mutex);
    return index < _registry->tasks.size() ? _registry->tasks[index].record : TaskRecord{};
}

// Takes running totals, not increments. Calls with 100 and then 250 before a delivery give one
// callback with delta 250.
bool FakeDownloaderBackend::progress(std::size_t task, std::int64_t totalReceived, std::int64_t totalExpected)
{
    auto job = fakeJob(*_registry, task, false);
    if (!job) return false;
    job->received = totalReceived;
    job->expected = totalExpected;
    detail::queueProgress(job);
    return true;
}

// Writes real content through the same temporary file and rename as a network download, on the
// calling thread. A true result means an end was queued, which is an error end if the write or the
// rename failed.
bool FakeDownloaderBackend::succeed(std::size_t task, const std::string& content)
{
    auto job = fakeJob(*_registry, task, true);
    if (!job) return false;
    job->received = static_cast<std::int64_t>(content.size());
    const fs::path temp = detail::fsPath(job->tempPath);
    std::error_code ec;
    if (temp.has_parent_path()) fs::create_directories(temp.parent_path(), ec);
    std::FILE* file = detail::openForWrite(job->tempPath);
    bool written = file != nullptr;
    if (file) {
        written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
        // fclose comes first in the expression so that the file is closed even after a short
        // write.
        written = std::fclose(file) == 0 && written;
    }
    detail::DownloadEnd end;
    if (written) {
        end = detail::moveIntoPlace(*job);
    } else {
        detail::removeQuietly(job->tempPath);
        end = {false, DownloadTask::ERROR_FILE_OP_FAILED, 0, "Cannot write " + job->tempPath};
    }
    detail::queueEnd(job, std::move(end));
    return true;
}

// The codes and message reach onTaskError unchanged. False means the task is unknown, has already
// been given an end, or has lost its downloader.
bool FakeDownloaderBackend::fail(std::size_t task, int errorCode, int errorCodeInternal, const std::string& message)
{
    auto job = fakeJob(*_registry, task, true);
    if (!job) return false;
    detail::removeQuietly(job->tempPath);
    detail::queueEnd(job, {false, errorCode, errorCodeInternal, message});
    return true;
}

} // namespace network
} // namespace cocos2d
