// Reading a canvas stream (the label frame and every shape, as the project file and the clipboard
// carry it): any input may be refused, none may crash, hang or exhaust memory. The same text also
// goes through the markup reader and writer on its own.
#include "draw/BaseCanvas.h"
#include "markup/Markup.h"

#include <QGuiApplication>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts and text metrics need an application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    quill::markup::TXMLParser doc;
    doc.Parse(text);
    (void)doc.ToText();
    quill::draw::TBaseCanvas canvas;
    try {
        canvas.LoadCanvasText(text);
    } catch (const std::exception&) {
        // A refusal is a fine outcome.
    }
    return 0;
}
