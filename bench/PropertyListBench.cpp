// How long a property list from a peer or a shared file can hold the reader up. The shared
// lists are read up to 256 KiB and a message-centre request is at most as large; within that
// size the worst a list can do is expand to the most nodes the scanner lets through. Goal: the
// worst case parses well under a second.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON -DQV_BUILD_TESTS=OFF
//   cmake --build build/bench --target PropertyListBench && build/bench/bench/PropertyListBench

#include "platform/core/PropertyList.h"
#include "platform/core/PropertyListScanner.h"
#include "tests/support/BinaryPlistBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// References one byte wide (at most 256 objects), so as many references as possible fit.
constexpr size_t referenceSize = 1;

Value::Data binaryPlist(const std::vector<Value::Data>& objects)
{
    return BinaryPlistBuilder::binaryPlist(objects, 0, referenceSize);
}

Value::Data arrayOf(size_t count, uint8_t reference)
{
    return BinaryPlistBuilder::arrayObject(std::vector<uint32_t>(count, reference), referenceSize);
}

// The most nodes the scanner lets through, spelled out: one array naming `true` again and
// again (about 128 KiB).
Value::Data flatWorstCase()
{
    return binaryPlist({ arrayOf(PropertyListScanner::kMaxExpandedObjects - 1, 1), { 0x09 } });
}

// The same number of nodes reached through a shared array: the expansion the scanner allows
// for the references the file makes.
Value::Data sharedWorstCase()
{
    // Each shared copy may cost at most as many nodes as the references that make it.
    const size_t inner = PropertyListScanner::kExpansionPerOwnNode - 1;
    const size_t outer = (PropertyListScanner::kMaxExpandedObjects - 1) / (inner + 1);
    return binaryPlist({ arrayOf(outer, 1), arrayOf(inner, 2), { 0x09 } });
}

// Arrays that each name the next one twice, 17 levels: a few hundred bytes that used to
// expand to a quarter of a million nodes.
Value::Data doublingChain()
{
    std::vector<Value::Data> objects;
    for (uint8_t i = 0; i < 17; ++i)
        objects.push_back({ 0xA2, uint8_t(i + 1), uint8_t(i + 1) });
    objects.push_back({ 0x09 });
    return binaryPlist(objects);
}

// A 256 KiB list of booleans: more nodes than allowed, refused before anything is built.
Value::Data largestRefused()
{
    return binaryPlist({ arrayOf(256 * 1024 - 64, 1), { 0x09 } });
}

void parse(benchmark::State& state, const Value::Data& bytes, bool accepted)
{
    for (auto _ : state) {
        auto value = PropertyList::parse(bytes);
        if (value.has_value() != accepted) {
            state.SkipWithError("the scanner's answer changed");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
    state.counters["bytes"] = double(bytes.size());
}

void FlatWorstCase(benchmark::State& state) { parse(state, flatWorstCase(), true); }
void SharedWorstCase(benchmark::State& state) { parse(state, sharedWorstCase(), true); }
void DoublingChainRefused(benchmark::State& state) { parse(state, doublingChain(), false); }
void LargestListRefused(benchmark::State& state) { parse(state, largestRefused(), false); }

}

BENCHMARK(FlatWorstCase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SharedWorstCase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DoublingChainRefused)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargestListRefused)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
