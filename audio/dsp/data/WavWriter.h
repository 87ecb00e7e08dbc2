#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Velk::Audio::Wav {

enum EContainer : int
{
    kContainerRIFF = 0,
    kContainerW64 = 1,
    kContainerRF64 = 2,
};

struct SFormat
{
    EContainer container = kContainerRIFF;
    uint32_t format = 3; // WAVE format tag: 1 PCM, 3 IEEE float
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
};

enum ESeekOrigin
{
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
};

using WriteProc = size_t (*)(void* userData, const void* data, size_t bytes);
using SeekProc = bool (*)(void* userData, int64_t offset, ESeekOrigin origin);

struct SAllocationCallbacks
{
    void* (*allocate)(size_t) = nullptr;
    void* (*reallocate)(void*, size_t) = nullptr;
    void (*release)(void*) = nullptr;
};

// Streaming RIFF/WAVE writer: header with provisional sizes, frames appended
// as they come, sizes patched at close.
struct CWriter
{
    WriteProc write = nullptr;
    SeekProc seek = nullptr;
    void* userData = nullptr;
    SAllocationCallbacks allocation;
    EContainer container = kContainerRIFF;
    // "fmt " fields
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extendedSize = 0;
    // copy of the caller's format
    SFormat format;
    uint64_t dataChunkDataPos = 0; // first data byte
    uint64_t dataChunkDataSize = 0; // data bytes written
    bool isSequential = false;
    uint64_t dataChunkDataSizeTargetWrite = 0;
    FILE* file = nullptr; // set when InitFileWrite opened it
};

// Prepares the writer over caller-supplied write/seek functions and writes the header.
bool InitWrite(CWriter* writer, const SFormat& format, uint64_t totalSampleCount, bool sequential,
               WriteProc write, SeekProc seek, void* userData, const SAllocationCallbacks* allocation);

// Opens path ("wb") and writes the header; false (file closed) on any failure.
bool InitFileWrite(CWriter* writer, const char* path, const SFormat& format, uint64_t totalSampleCount,
                   bool sequential, const SAllocationCallbacks* allocation);

// Appends interleaved frames; returns the number of frames written.
uint64_t WritePCMFrames(CWriter* writer, uint64_t frameCount, const void* frames);

enum EResult
{
    kSuccess = 0,
    kInvalidArgs = -2,
    kInvalidFile = -10,
};

// Pads the data, patches the sizes and closes the file opened by InitFileWrite.
int Uninit(CWriter* writer);

} // namespace Velk::Audio::Wav
