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
    // Fontconfig builds its font cache on the first text measured and keeps it to the end of the
    // process. Warming it up here keeps that one-time allocation out of the first input (the
    // empty one), where the leak checker would blame it on the input.
    quill::draw::TBaseCanvas warm;
    warm.LoadCanvasText("<Canvas>\r\n<Shapes>\r\n<Text>\r\n  <Figure Left='0' Top='0' Right='1' "
                        "Bottom='1'/>\r\n  <DataProperty DataValue='A' DataExpression='' DataOrigin='0'/>\r\n"
                        "</Text>\r\n</Shapes>\r\n<Canvas>\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0; // nothing to read: a blank stream changes nothing by design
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
