// GS1-128 as a row of the symbology table: the typed element string goes out as Code 128 with
// FNC1, a reader sees the GS1 identifier and the exact element string, and the reader's refusals
// are the component's reasons.

#define ZX_USE_UTF8
#include "LinearRender.h"
#include "barcode/Gs1.h"

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

using namespace quill::barcode;

TEST(Gs1_128, ScansAsGs1WithTheExactElementString) {
    struct Case {
        std::string typed;
        std::string elementString;
        std::string human;
    };
    const std::vector<Case> cases = {
        {"(01)09501101530003(17)270101", "010950110153000317270101", "(01)09501101530003(17)270101"},
        {"(10) ABC123 (21)77",
         "10ABC123\x1D"
         "2177",
         "(10)ABC123(21)77"},
        {"(00)095011010000000018(400)PO-1", "00095011010000000018400PO-1", "(00)095011010000000018(400)PO-1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        std::unique_ptr<TStBarcodeComponent> c = symbologyInfo(bcGS1_128).make(bcGS1_128);
        auto& bc = dynamic_cast<TStBarCode&>(*c);
        EXPECT_EQ(bc.Code(), ""); // the digits of the default code are no element string
        EXPECT_TRUE(bc.Validate(k.typed).Valid());
        bc.SetCode(k.typed);
        EXPECT_EQ(bc.DisplayText(), k.human);
        const QImage image = test_support::RenderSymbol(bc, 3);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(image.bytesPerLine()));
        const ZXing::Result r = ZXing::ReadBarcode(view, hints);
        ASSERT_TRUE(r.isValid());
        EXPECT_EQ(r.symbologyIdentifier(), "]C1");
        const auto& b = r.bytes();
        EXPECT_EQ(std::string(b.begin(), b.end()), k.elementString);
    }
}

TEST(Gs1_128, WrongDataIsRefusedWithTheReadersReason) {
    const std::unique_ptr<TStBarcodeComponent> made = MakeComponent(bcGS1_128);
    auto& bc = dynamic_cast<TStBarCode&>(*made);
    const std::string wrongCheck = "(01)09501101530004";
    const TValidation v = bc.Validate(wrongCheck);
    EXPECT_EQ(v.kind, vrBadCheckChar);
    EXPECT_EQ(v.message, ParseGs1(wrongCheck).Error);
    EXPECT_FALSE(v.message.empty());
    try {
        bc.SetCode(wrongCheck);
        ADD_FAILURE() << "a wrong check digit was taken";
    } catch (const E1DBarcodeError& e) {
        EXPECT_EQ(e.Reason().kind, vrBadCheckChar);
        EXPECT_EQ(e.Reason().message, v.message);
    }
    EXPECT_EQ(bc.Validate("(99)").kind, vrBadLength);
    EXPECT_FALSE(bc.Validate("0109501101530003").Valid()); // AIs must be in brackets
}
