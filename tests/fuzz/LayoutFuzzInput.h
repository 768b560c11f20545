// The entry point shared by the layout fuzzer and the corpus regression test: the
// loader's handling of a byte buffer, from parsing to the built tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cocos2d.h"
#include "editor/CSLoader.h"

namespace cbtest {

// Loads a layout from the bytes and releases what was built. Returns whether a
// tree was built. The loader's log lines are dropped while it runs.
inline bool loadLayoutBytes(const uint8_t* data, std::size_t size)
{
    cocos2d::LogCapture::setSink([](const std::string&) {});
    cocos2d::Node* root = cocos2d::CSLoader::createNodeFromData(data, size, "fuzz input");
    const bool built = root != nullptr;
    cocos2d::AutoreleasePool::getInstance()->clear();
    cocos2d::LogCapture::setSink(nullptr);
    return built;
}

} // namespace cbtest
