// Reading and writing a ~10 MB canvas-like text that is mostly a picture's hex data, next to a
// plain copy of the same bytes as the baseline.
#include "markup/Markup.h"
#include "markup/StoredText.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

namespace {

const std::string& sampleText() {
    static const std::string text = [] {
        std::mt19937 rng(7);
        // The picture is 5 MiB less 4 KiB of generated bytes. At two hex digits per byte its text
        // is about 10 MiB, which outweighs all the shape markup around it.
        std::string picture(5 * 1024 * 1024 - 4096, '\0');
        // Every byte value can come out of the generator, so the hex covers all digits rather than
        // a repeated pattern.
        for (auto& c : picture)
            c = static_cast<char>(rng());
        std::string t = "<Canvas>\r\n  <Frame>\r\n    <OutsideFigurePnts>\r\n";
        for (int i = 0; i < 40; ++i)
            t += "      <P" + std::to_string(i) + " X='-1.5' Y='-1' Typ='1'/>\r\n";
        t += "    </OutsideFigurePnts>\r\n  </Frame>\r\n  <Shapes>\r\n";
        for (int i = 0; i < 50; ++i)
            t += "    <Rectangle>\r\n      <Figure Left='-1.25' Top='-0.5' Right='0.75' Bottom='0.5' "
                 "Angle='0' "
                 "LineWidth='0.0104000000283122' PenColor='0' BrushColor='16777215' PenAlpha='255' "
                 "BrushAlpha='255' BrushMode='0' PenMode='0'/>\r\n      <AdditionalProperty "
                 "CornerRoundRatio='0.25'/>\r\n    </Rectangle>\r\n";
        // The picture goes last, inside a single element, so the reader meets one very long text
        // run after the small shapes.
        t += "    <Picture>\r\n      <PictureProperty Transparent='0'>" + quill::markup::BytesToHex(picture) +
             "</PictureProperty>\r\n    </Picture>\r\n  </Shapes>\r\n</Canvas>";
        return t;
    }();
    return text;
}

// Baseline: allocate a buffer of the text's size and memcpy into it. DoNotOptimize and
// ClobberMemory stop the compiler from dropping a copy that is never read.
void BM_PlainCopy(benchmark::State& state) {
    const std::string& text = sampleText();
    // A fresh buffer each time, as the reader and writer each produce a fresh text.
    for (auto _ : state) {
        std::string copy(text.size(), '\0');
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    // Every benchmark here reports the input text's size per iteration, so their throughputs
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Parse(benchmark::State& state) {
    const std::string& text = sampleText();
    // One parser object is made before the loop and parses the same text again on each iteration.
    quill::markup::TXMLParser doc;
    for (auto _ : state) {
        doc.Parse(text);
        // Using ChildCount's result keeps the parse from being treated as unused work.
        benchmark::DoNotOptimize(doc.ChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Write(benchmark::State& state) {
    const std::string& text = sampleText();
    quill::markup::TXMLParser doc;
    // Parsing happens once, before the loop, so only ToText is timed.
    doc.Parse(text);
    for (auto _ : state) {
        std::string out = doc.ToText();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseAndWrite(benchmark::State& state) {
    const std::string& text = sampleText();
    quill::markup::TXMLParser doc;
    for (auto _ : state) {
        doc.Parse(text);
        std::string out = doc.ToText();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
// A copy of the text in, a copy out: the baseline for a read followed by a write.
void BM_PlainCopyTwice(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state) {
        // Two copies per iteration, in and then out, to match one Parse followed by one ToText in
        // BM_ParseAndWrite.
        std::string in(text.size(), '\0');
        std::memcpy(in.data(), text.data(), text.size());
        std::string out(in.size(), '\0');
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_PlainCopyTwice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
