#include "audio/dsp/data/WavWriter.h"

#include <cstdlib>
#include <cstring>

namespace Velk::Audio::Wav {
namespace {

size_t FileWrite(void* userData, const void* data, size_t bytes)
{
    return std::fwrite(data, 1, bytes, static_cast<FILE*>(userData));
}

bool FileSeek(void* userData, int64_t offset, ESeekOrigin origin)
{
    return std::fseek(static_cast<FILE*>(userData), long(offset), origin == kSeekFromStart ? SEEK_SET : SEEK_CUR) == 0;
}

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool WriteAll(CWriter* w, const void* data, size_t bytes)
{
    return w->write(w->userData, data, bytes) == bytes;
}

bool WriteU32(CWriter* w, uint32_t v)
{
    uint8_t b[4];
    PutU32(b, v);
    return WriteAll(w, b, 4);
}

bool WriteHeader(CWriter* w, uint64_t initialDataSize)
{
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, uint32_t(28 + 8 + initialDataSize));
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    PutU32(h + 16, 16);
    PutU16(h + 20, w->formatTag);
    PutU16(h + 22, w->channels);
    PutU32(h + 24, w->sampleRate);
    PutU32(h + 28, w->avgBytesPerSec);
    PutU16(h + 32, w->blockAlign);
    PutU16(h + 34, w->bitsPerSample);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, uint32_t(initialDataSize));
    if (!WriteAll(w, h, sizeof h))
        return false;
    w->dataChunkDataPos = sizeof h;
    return true;
}

} // namespace

bool InitWrite(CWriter* writer, const SFormat& format, uint64_t totalSampleCount, bool sequential,
               WriteProc write, SeekProc seek, void* userData, const SAllocationCallbacks* allocation)
{
    if (!writer || !write || (!sequential && !seek))
        return false;
    if (format.format == 2 || format.format == 17 || format.format == 0xFFFE)
        return false;
    // Only the RIFF container is written by this system.
    if (format.container != kContainerRIFF)
        return false;
    if (format.channels == 0 || format.channels > 0xFFFF || format.bitsPerSample == 0 || format.bitsPerSample > 0xFFFF)
        return false;
    FILE* keepFile = writer->file;
    *writer = CWriter();
    writer->file = keepFile;
    writer->write = write;
    writer->seek = seek;
    writer->userData = userData;
    if (allocation)
        writer->allocation = *allocation;
    else
        writer->allocation = {std::malloc, std::realloc, std::free};
    writer->container = format.container;
    writer->format = format;
    writer->formatTag = uint16_t(format.format);
    writer->channels = uint16_t(format.channels);
    writer->sampleRate = format.sampleRate;
    writer->avgBytesPerSec = uint32_t(uint64_t(format.bitsPerSample) * format.sampleRate * format.channels / 8);
    writer->blockAlign = uint16_t(format.channels * format.bitsPerSample / 8);
    writer->bitsPerSample = uint16_t(format.bitsPerSample);
    writer->extendedSize = 0;
    writer->isSequential = sequential;

    uint64_t initialDataSize = 0;
    if (sequential) {
        // Overflow-checked: total samples × bits / 8 must fit with the header in 32 bits.
        if (totalSampleCount > (UINT64_MAX / format.bitsPerSample))
            return false;
        initialDataSize = totalSampleCount * format.bitsPerSample / 8;
        if (initialDataSize + 36 > 0xFFFFFFFFull)
            return false;
        writer->dataChunkDataSizeTargetWrite = initialDataSize;
    }
    return WriteHeader(writer, initialDataSize);
}

bool InitFileWrite(CWriter* writer, const char* path, const SFormat& format, uint64_t totalSampleCount,
                   bool sequential, const SAllocationCallbacks* allocation)
{
    if (!writer || !path)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    writer->file = nullptr;
    if (!InitWrite(writer, format, totalSampleCount, sequential, FileWrite, FileSeek, f, allocation)) {
        std::fclose(f);
        writer->file = nullptr;
        return false;
    }
    writer->file = f;
    return true;
}

uint64_t WritePCMFrames(CWriter* writer, uint64_t frameCount, const void* frames)
{
    if (!writer || frameCount == 0 || !frames || writer->channels == 0 || writer->bitsPerSample == 0)
        return 0;
    const uint64_t perFrameBits = uint64_t(writer->channels) * writer->bitsPerSample;
    if (frameCount > UINT64_MAX / perFrameBits)
        return 0;
    const uint64_t bytes = frameCount * perFrameBits / 8;
    if (bytes > 0xFFFFFFFFull)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(frames);
    uint64_t written = 0;
    while (written < bytes) {
        const size_t n = writer->write(writer->userData, p + written, size_t(bytes - written));
        if (n == 0)
            break;
        written += n;
        writer->dataChunkDataSize += n;
    }
    return written * 8 / writer->bitsPerSample / writer->channels;
}

int Uninit(CWriter* writer)
{
    if (!writer)
        return kInvalidArgs;
    int result = kSuccess;
    if (writer->write) {
        const uint32_t padding = uint32_t(writer->dataChunkDataSize & 1);
        if (padding) {
            const uint8_t zero = 0;
            WriteAll(writer, &zero, 1);
        }
        if (writer->seek && !writer->isSequential) {
            const uint64_t riffSize = 4 + 24 + 8 + writer->dataChunkDataSize + padding;
            if (writer->seek(writer->userData, 4, kSeekFromStart))
                WriteU32(writer, riffSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(riffSize));
            if (writer->seek(writer->userData, int64_t(writer->dataChunkDataPos) - 4, kSeekFromStart))
                WriteU32(writer, writer->dataChunkDataSize > 0xFFFFFFFFull ? 0xFFFFFFFFu
                                                                           : uint32_t(writer->dataChunkDataSize));
        }
        if (writer->isSequential && writer->dataChunkDataSize != writer->dataChunkDataSizeTargetWrite)
            result = kInvalidFile;
    }
    if (writer->file) {
        if (std::fclose(writer->file) != 0 && result == kSuccess)
            result = kInvalidFile;
        writer->file = nullptr;
    }
    return result;
}

} // namespace Velk::Audio::Wav
