// Test doubles for the engine's services, each installed for the lifetime of the
// object and removed again by its destructor.
#pragma once

#include <string>
#include <vector>

#include "audio/NullAudioBackend.h"

namespace cbtest {

// The scripted audio backend in place of SDL2_mixer.
class NullAudio {
public:
    NullAudio();
    ~NullAudio();
    NullAudio(const NullAudio&) = delete;
    NullAudio& operator=(const NullAudio&) = delete;

    cocos2d::experimental::NullAudioBackend* operator->() const { return _backend; }
    cocos2d::experimental::NullAudioBackend& backend() const { return *_backend; }

private:
    cocos2d::experimental::NullAudioBackend* _backend;
};

// Records platform::launchDetached instead of starting programs.
class LaunchRecorder {
public:
    LaunchRecorder();
    ~LaunchRecorder();
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;
    const std::vector<std::string>& paths() const { return _paths; }

private:
    std::vector<std::string> _paths;
};

// Records platform::exitProcess instead of ending the process (the call returns).
class ExitRecorder {
public:
    ExitRecorder();
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;
    const std::vector<int>& codes() const { return _codes; }

private:
    std::vector<int> _codes;
};

// Makes deletions of the given paths fail, as for a locked file, whoever runs the
// tests (permissions do not stop root). Paths are compared as given to
// platform::deleteFile / removeEmptyDirectory, with doubled "/" folded.
class UndeletablePaths {
public:
    explicit UndeletablePaths(std::vector<std::string> paths);
    ~UndeletablePaths();
    UndeletablePaths(const UndeletablePaths&) = delete;
    UndeletablePaths& operator=(const UndeletablePaths&) = delete;
    // Deletions refused so far.
    int refusals() const { return _refusals; }

private:
    std::vector<std::string> _paths;
    int _refusals = 0;
};

} // namespace cbtest
