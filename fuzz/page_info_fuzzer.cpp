// Reading the page-info stream of a project ("PageInfo.dat"): any input may be refused, none may
// crash, hang or exhaust memory. What the stream sets then goes through the label arrangement and
// the printer request, as opening a project and printing it would, and is written out again.
#include "markup/StoredText.h"
#include "page/PageInfo.h"

#include <QGuiApplication>
#include <cstdint>
#include <string_view>

using namespace quill::page;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // the printer list needs an application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    TPageInfo info;
    try {
        info.ReadStream(stream);
    } catch (const quill::markup::EConvertError&) {
        // A refusal is a fine outcome; the fields read so far stay set and must still be usable.
    }
    (void)info.AutoRows();
    (void)info.AutoCols();
    (void)info.LabelsPerPage();
    for (const int index : {0, 1, -1, 1000})
        (void)info.LabelCell(index);
    (void)info.MaxLeftMargin();
    (void)info.MaxTopMargin();
    (void)info.MaxHSpace();
    (void)info.MaxVSpace();
    try {
        (void)info.PrinterPaperRequest();
    } catch (const EPageError&) {
    }
    TPageInfo copy;
    copy.CopyFrom(info);
    return 0;
}
