// The firmware file check and the scrambled-copy writer on a full 128 KB program file (8,192 records of
// 16 bytes, about 360 KB of text), read from and written to disk.
#include "firmware_file_check.h"
#include "firmware_scrambler.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace kestal;

namespace {

// The 131,072 bytes fill two 64 KB segments. Each data line has 45 characters (a colon, 21 bytes
// in hex, CR and LF), so 8,192 of them make 368,640.
constexpr int kProgramBytes = 128 * 1024;
constexpr int kRecordBytes = 16;

// Builds one Intel HEX line. The byte count has a single byte, so data may hold at most 255 bytes.
QByteArray record(int type, int address, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(static_cast<char>(data.size()));
    bytes.append(static_cast<char>(address >> 8 & 0xFF));
    bytes.append(static_cast<char>(address & 0xFF));
    bytes.append(static_cast<char>(type));
    bytes.append(data);
    quint8 sum = 0;
    for (const char b : bytes)
        sum += static_cast<quint8>(b);
    // The negated sum, cut to eight bits, makes the whole record add up to 0 modulo 256: the end
    // record 00 00 00 01 sums to 1 and gets FF.
    bytes.append(static_cast<char>(-sum));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

QByteArray fullProgramFile() {
    QByteArray text;
    for (int address = 0; address < kProgramBytes; address += kRecordBytes) {
        // Data records carry only the low 16 address bits. Without the second type 4 record, at
        // 0x10000, the upper 64 KB would be addressed over the lower.
        if (address % 0x10000 == 0)
            text += record(4, 0, QByteArray::fromHex(address == 0 ? "0000" : "0001"));
        QByteArray data;
        for (int i = 0; i < kRecordBytes; ++i)
            data.append(static_cast<char>((address + i) * 13 % 251));
        text += record(0, address & 0xFFFF, data);
    }
    return text + record(1, 0, {});
}

struct ProgramFile {
    ProgramFile() {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fullProgramFile());
    }
    // Must stay declared before path, whose initialiser uses it; both are ready before the
    // constructor body writes the file.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("program.hex"));
};

void BM_CheckFullProgramFile(benchmark::State& state) {
    ProgramFile program;
    const auto image = std::make_unique<FirmwareImageBytes>();
    for (auto _ : state) {
        QFile file(program.path);
        file.open(QIODevice::ReadOnly);
        const FirmwareCheckResult result = FirmwareFileCheck::run(file, *image);
        // The length is compared as well, so a pass on a shorter image is not reported as a
        // timing.
        if (!result.passed() || result.imageLength != kProgramBytes)
            state.SkipWithError("the check failed");
    }
}
BENCHMARK(BM_CheckFullProgramFile)->Unit(benchmark::kMillisecond);

void BM_CheckScrambledCopy(benchmark::State& state) {
    ProgramFile program;
    // Written once ahead of the loop, so only opening and checking the copy is timed.
    writeScrambledCopy(program.path, 0x400);
    const QString copy = scrambledCopyPath(program.path);
    const auto image = std::make_unique<FirmwareImageBytes>();
    for (auto _ : state) {
        QFile file(copy);
        file.open(QIODevice::ReadOnly);
        if (!FirmwareFileCheck::run(file, *image).passed())
            state.SkipWithError("the check failed");
    }
}
BENCHMARK(BM_CheckScrambledCopy)->Unit(benchmark::kMillisecond);

void BM_ScrambleFullProgramFile(benchmark::State& state) {
    ProgramFile program;
    for (auto _ : state) {
        if (writeScrambledCopy(program.path, 0x400).end != ScrambleEnd::Written)
            state.SkipWithError("the copy was not written");
    }
}
BENCHMARK(BM_ScrambleFullProgramFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
