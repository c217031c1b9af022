// The application identifiers of the GS1 General Specifications, section 3 ("GS1 Application
// Identifier definitions"), in the component form of GS1's Barcode Syntax Dictionary: each
// value is one or more parts, numeric ("N") or from a GS1 character set ("X" set 82, "Y" set 39,
// "Z" set 64), fixed or variable in length, some carrying a check digit or a date.

#include "barcode/Gs1.h"

#include <array>
#include <span>
#include <string_view>

namespace quill::barcode {

namespace {

using C = TGs1Component;

constexpr C N(int length, C::TCheck check = C::NoCheck) {
    return {C::Numeric, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length), false, check};
}
constexpr C NV(int maxLength) {
    return {C::Numeric, 1, static_cast<std::uint8_t>(maxLength), false, C::NoCheck};
}
constexpr C X(int length) {
    return {C::Cset82, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length), false,
            C::NoCheck};
}
constexpr C XV(int maxLength) {
    return {C::Cset82, 1, static_cast<std::uint8_t>(maxLength), false, C::NoCheck};
}
constexpr C YV(int maxLength) {
    return {C::Cset39, 1, static_cast<std::uint8_t>(maxLength), false, C::NoCheck};
}
constexpr C ZV(int maxLength) {
    return {C::Cset64, 1, static_cast<std::uint8_t>(maxLength), false, C::NoCheck};
}
constexpr C Opt(C c) {
    c.Optional = true;
    return c;
}

constexpr C kKey13 = N(13, C::CheckDigit);
constexpr C kKey14 = N(14, C::CheckDigit);
constexpr C kKey18 = N(18, C::CheckDigit);
constexpr C kDateNoDay = N(6, C::DateOrNoDay); // YYMMDD, day 00 meaning "no day"
constexpr C kDate = N(6, C::Date);
constexpr C kTime = N(4, C::Time); // HHMM

template <class... P>
constexpr TGs1AiFormat AiRun(std::string_view first, std::string_view last, bool predefined, P... parts) {
    static_assert(sizeof...(P) >= 1 && sizeof...(P) <= 4);
    return {first, last, predefined, {parts...}, static_cast<int>(sizeof...(P))};
}
template <class... P> constexpr TGs1AiFormat Ai(std::string_view ai, bool predefined, P... parts) {
    return AiRun(ai, ai, predefined, parts...);
}

constexpr bool kFixed = true;     // predefined length: no separator follows
constexpr bool kVariable = false; // a separator follows unless the AI ends the data

// In AI order. Measures (31nn to 36nn) take the decimal position n of 0 to 5 only, as the
// General Specifications define them; 390n to 393n take 0 to 9 and 394n 0 to 3.
constexpr auto kGs1Ais = std::to_array<TGs1AiFormat>({
    Ai("00", kFixed, kKey18),                            // SSCC
    Ai("01", kFixed, kKey14),                            // GTIN
    Ai("02", kFixed, kKey14),                            // CONTENT
    Ai("10", kVariable, XV(20)),                         // BATCH/LOT
    Ai("11", kFixed, kDateNoDay),                        // PROD DATE
    Ai("12", kFixed, kDateNoDay),                        // DUE DATE
    Ai("13", kFixed, kDateNoDay),                        // PACK DATE
    Ai("15", kFixed, kDateNoDay),                        // BEST BEFORE
    Ai("16", kFixed, kDateNoDay),                        // SELL BY
    Ai("17", kFixed, kDateNoDay),                        // USE BY or EXPIRY
    Ai("20", kFixed, N(2)),                              // VARIANT
    Ai("21", kVariable, XV(20)),                         // SERIAL
    Ai("22", kVariable, XV(20)),                         // CPV
    Ai("235", kVariable, XV(28)),                        // TPX
    Ai("240", kVariable, XV(30)),                        // ADDITIONAL ID
    Ai("241", kVariable, XV(30)),                        // CUST. PART No.
    Ai("242", kVariable, NV(6)),                         // MTO VARIANT
    Ai("243", kVariable, XV(20)),                        // PCN
    Ai("250", kVariable, XV(30)),                        // SECONDARY SERIAL
    Ai("251", kVariable, XV(30)),                        // REF. TO SOURCE
    Ai("253", kVariable, kKey13, Opt(XV(17))),           // GDTI
    Ai("254", kVariable, XV(20)),                        // GLN EXTENSION COMPONENT
    Ai("255", kVariable, kKey13, Opt(NV(12))),           // GCN
    Ai("30", kVariable, NV(8)),                          // VAR. COUNT
    AiRun("3100", "3105", kFixed, N(6)),                 // NET WEIGHT (kg)
    AiRun("3110", "3115", kFixed, N(6)),                 // LENGTH (m)
    AiRun("3120", "3125", kFixed, N(6)),                 // WIDTH (m)
    AiRun("3130", "3135", kFixed, N(6)),                 // HEIGHT (m)
    AiRun("3140", "3145", kFixed, N(6)),                 // AREA (m2)
    AiRun("3150", "3155", kFixed, N(6)),                 // NET VOLUME (l)
    AiRun("3160", "3165", kFixed, N(6)),                 // NET VOLUME (m3)
    AiRun("3200", "3205", kFixed, N(6)),                 // NET WEIGHT (lb)
    AiRun("3210", "3215", kFixed, N(6)),                 // LENGTH (in)
    AiRun("3220", "3225", kFixed, N(6)),                 // LENGTH (ft)
    AiRun("3230", "3235", kFixed, N(6)),                 // LENGTH (yd)
    AiRun("3240", "3245", kFixed, N(6)),                 // WIDTH (in)
    AiRun("3250", "3255", kFixed, N(6)),                 // WIDTH (ft)
    AiRun("3260", "3265", kFixed, N(6)),                 // WIDTH (yd)
    AiRun("3270", "3275", kFixed, N(6)),                 // HEIGHT (in)
    AiRun("3280", "3285", kFixed, N(6)),                 // HEIGHT (ft)
    AiRun("3290", "3295", kFixed, N(6)),                 // HEIGHT (yd)
    AiRun("3300", "3305", kFixed, N(6)),                 // GROSS WEIGHT (kg)
    AiRun("3310", "3315", kFixed, N(6)),                 // LENGTH (m), log
    AiRun("3320", "3325", kFixed, N(6)),                 // WIDTH (m), log
    AiRun("3330", "3335", kFixed, N(6)),                 // HEIGHT (m), log
    AiRun("3340", "3345", kFixed, N(6)),                 // AREA (m2), log
    AiRun("3350", "3355", kFixed, N(6)),                 // VOLUME (l), log
    AiRun("3360", "3365", kFixed, N(6)),                 // VOLUME (m3), log
    AiRun("3370", "3375", kFixed, N(6)),                 // KG PER m2
    AiRun("3400", "3405", kFixed, N(6)),                 // GROSS WEIGHT (lb)
    AiRun("3410", "3415", kFixed, N(6)),                 // LENGTH (in), log
    AiRun("3420", "3425", kFixed, N(6)),                 // LENGTH (ft), log
    AiRun("3430", "3435", kFixed, N(6)),                 // LENGTH (yd), log
    AiRun("3440", "3445", kFixed, N(6)),                 // WIDTH (in), log
    AiRun("3450", "3455", kFixed, N(6)),                 // WIDTH (ft), log
    AiRun("3460", "3465", kFixed, N(6)),                 // WIDTH (yd), log
    AiRun("3470", "3475", kFixed, N(6)),                 // HEIGHT (in), log
    AiRun("3480", "3485", kFixed, N(6)),                 // HEIGHT (ft), log
    AiRun("3490", "3495", kFixed, N(6)),                 // HEIGHT (yd), log
    AiRun("3500", "3505", kFixed, N(6)),                 // AREA (in2)
    AiRun("3510", "3515", kFixed, N(6)),                 // AREA (ft2)
    AiRun("3520", "3525", kFixed, N(6)),                 // AREA (yd2)
    AiRun("3530", "3535", kFixed, N(6)),                 // AREA (in2), log
    AiRun("3540", "3545", kFixed, N(6)),                 // AREA (ft2), log
    AiRun("3550", "3555", kFixed, N(6)),                 // AREA (yd2), log
    AiRun("3560", "3565", kFixed, N(6)),                 // NET WEIGHT (troy oz)
    AiRun("3570", "3575", kFixed, N(6)),                 // NET VOLUME (oz)
    AiRun("3600", "3605", kFixed, N(6)),                 // NET VOLUME (qt)
    AiRun("3610", "3615", kFixed, N(6)),                 // NET VOLUME (gal.)
    AiRun("3620", "3625", kFixed, N(6)),                 // VOLUME (qt), log
    AiRun("3630", "3635", kFixed, N(6)),                 // VOLUME (gal.), log
    AiRun("3640", "3645", kFixed, N(6)),                 // VOLUME (in3)
    AiRun("3650", "3655", kFixed, N(6)),                 // VOLUME (ft3)
    AiRun("3660", "3665", kFixed, N(6)),                 // VOLUME (yd3)
    AiRun("3670", "3675", kFixed, N(6)),                 // VOLUME (in3), log
    AiRun("3680", "3685", kFixed, N(6)),                 // VOLUME (ft3), log
    AiRun("3690", "3695", kFixed, N(6)),                 // VOLUME (yd3), log
    Ai("37", kVariable, NV(8)),                          // COUNT
    AiRun("3900", "3909", kVariable, NV(15)),            // AMOUNT
    AiRun("3910", "3919", kVariable, N(3), NV(15)),      // AMOUNT with ISO 4217 currency
    AiRun("3920", "3929", kVariable, NV(15)),            // PRICE
    AiRun("3930", "3939", kVariable, N(3), NV(15)),      // PRICE with ISO 4217 currency
    AiRun("3940", "3943", kVariable, N(4)),              // PRCNT OFF
    AiRun("3950", "3955", kVariable, N(6)),              // PRICE/UoM
    Ai("400", kVariable, XV(30)),                        // ORDER NUMBER
    Ai("401", kVariable, XV(30)),                        // GINC
    Ai("402", kVariable, N(17, C::CheckDigit)),          // GSIN
    Ai("403", kVariable, XV(30)),                        // ROUTE
    Ai("410", kFixed, kKey13),                           // SHIP TO LOC
    Ai("411", kFixed, kKey13),                           // BILL TO
    Ai("412", kFixed, kKey13),                           // PURCHASE FROM
    Ai("413", kFixed, kKey13),                           // SHIP FOR LOC
    Ai("414", kFixed, kKey13),                           // LOC No.
    Ai("415", kFixed, kKey13),                           // PAY TO
    Ai("416", kFixed, kKey13),                           // PROD/SERV LOC
    Ai("417", kFixed, kKey13),                           // PARTY
    Ai("420", kVariable, XV(20)),                        // SHIP TO POST
    Ai("421", kVariable, N(3), Opt(XV(9))),              // SHIP TO POST with ISO 3166 country
    Ai("422", kVariable, N(3)),                          // ORIGIN
    Ai("423", kVariable, NV(15)),                        // COUNTRY - INITIAL PROCESS
    Ai("424", kVariable, N(3)),                          // COUNTRY - PROCESS
    Ai("425", kVariable, NV(15)),                        // COUNTRY - DISASSEMBLY
    Ai("426", kVariable, N(3)),                          // COUNTRY - FULL PROCESS
    Ai("427", kVariable, XV(3)),                         // ORIGIN SUBDIVISION
    AiRun("4300", "4301", kVariable, XV(35)),            // SHIP TO COMP, SHIP TO NAME
    AiRun("4302", "4306", kVariable, XV(70)),            // SHIP TO ADD1 ... SHIP TO REG
    Ai("4307", kVariable, X(2)),                         // SHIP TO COUNTRY
    Ai("4308", kVariable, XV(30)),                       // SHIP TO PHONE
    Ai("4309", kVariable, N(10), N(10)),                 // SHIP TO GEO
    AiRun("4310", "4311", kVariable, XV(35)),            // RTN TO COMP, RTN TO NAME
    AiRun("4312", "4316", kVariable, XV(70)),            // RTN TO ADD1 ... RTN TO REG
    Ai("4317", kVariable, X(2)),                         // RTN TO COUNTRY
    Ai("4318", kVariable, XV(20)),                       // RTN TO POST
    Ai("4319", kVariable, XV(30)),                       // RTN TO PHONE
    Ai("4320", kVariable, XV(35)),                       // SRV DESCRIPTION
    AiRun("4321", "4323", kVariable, N(1)),              // DANGEROUS GOODS, AUTH TO LEAVE, SIG REQUIRED
    AiRun("4324", "4325", kVariable, kDateNoDay, kTime), // NOT BEF DEL DT, NOT AFT DEL DT
    Ai("4326", kVariable, kDate),                        // REL DATE
    AiRun("4330", "4333", kVariable, N(6), Opt(X(1))),   // MAX/MIN TEMP F./C.
    Ai("7001", kVariable, N(13)),                        // NSN
    Ai("7002", kVariable, XV(30)),                       // MEAT CUT
    Ai("7003", kVariable, kDate, kTime),                 // EXPIRY TIME
    Ai("7004", kVariable, NV(4)),                        // ACTIVE POTENCY
    Ai("7005", kVariable, XV(12)),                       // CATCH AREA
    Ai("7006", kVariable, kDate),                        // FIRST FREEZE DATE
    Ai("7007", kVariable, kDate, Opt(kDate)),            // HARVEST DATE
    Ai("7008", kVariable, XV(3)),                        // AQUATIC SPECIES
    Ai("7009", kVariable, XV(10)),                       // FISHING GEAR TYPE
    Ai("7010", kVariable, XV(2)),                        // PROD METHOD
    Ai("7011", kVariable, kDate, Opt(kTime)),            // TEST BY DATE
    Ai("7020", kVariable, XV(20)),                       // REFURB LOT
    Ai("7021", kVariable, XV(20)),                       // FUNC STAT
    Ai("7022", kVariable, XV(20)),                       // REV STAT
    Ai("7023", kVariable, XV(30)),                       // GIAI - ASSEMBLY
    AiRun("7030", "7039", kVariable, N(3), XV(27)),      // PROCESSOR # s
    Ai("7040", kVariable, N(1), X(1), X(1), X(1)),       // UIC+EXT
    AiRun("710", "715", kVariable, XV(20)),              // NHRN PZN, CIP, CN, DRN, AIM, NDC
    AiRun("7230", "7239", kVariable, X(2), XV(28)),      // CERT # 1 to 10
    Ai("7240", kVariable, XV(20)),                       // PROTOCOL
    Ai("7241", kVariable, N(2)),                         // AIDC MEDIA TYPE
    Ai("7242", kVariable, XV(25)),                       // VCN
    Ai("8001", kVariable, N(14)),  // DIMENSIONS: width, length, diameter, direction, splices
    Ai("8002", kVariable, XV(20)), // CMT No.
    Ai("8003", kVariable, N(1), kKey13, Opt(XV(16))), // GRAI
    Ai("8004", kVariable, XV(30)),                    // GIAI
    Ai("8005", kVariable, N(6)),                      // PRICE PER UNIT
    Ai("8006", kVariable, kKey14, N(4)),              // ITIP
    Ai("8007", kVariable, XV(34)),                    // IBAN
    Ai("8008", kVariable, N(8), Opt(NV(4))),          // PROD TIME
    Ai("8009", kVariable, XV(50)),                    // OPTSEN
    Ai("8010", kVariable, YV(30)),                    // CPID
    Ai("8011", kVariable, NV(12)),                    // CPID SERIAL
    Ai("8012", kVariable, XV(20)),                    // VERSION
    Ai("8013", kVariable, XV(25)),                    // GMN
    AiRun("8017", "8018", kVariable, kKey18),         // GSRN - PROVIDER, GSRN - RECIPIENT
    Ai("8019", kVariable, NV(10)),                    // SRIN
    Ai("8020", kVariable, XV(25)),                    // REF No.
    Ai("8026", kVariable, kKey14, N(4)),              // ITIP CONTENT
    Ai("8030", kVariable, ZV(90)),                    // DIGSIG
    Ai("8110", kVariable, XV(70)),                    // coupon code, North America
    Ai("8111", kVariable, N(4)),                      // POINTS
    Ai("8112", kVariable, XV(70)),                    // paperless coupon code, North America
    Ai("8200", kVariable, XV(70)),                    // PRODUCT URL
    Ai("90", kVariable, XV(30)),                      // INTERNAL
    AiRun("91", "99", kVariable, XV(90)),             // INTERNAL
});

// Lengths of each part agree with its kind, predefined-length AIs are wholly fixed, and the runs
// are in AI order without overlap, so a lookup finds at most one entry.
constexpr bool wellFormed() {
    for (std::size_t i = 0; i < kGs1Ais.size(); ++i) {
        const TGs1AiFormat& f = kGs1Ais[i];
        if (f.First.size() != f.Last.size() || f.First.size() < 2 || f.First.size() > 4 || f.First > f.Last)
            return false;
        if (f.PartCount < 1 || f.PartCount > 4) return false;
        bool optionalSeen = false;
        for (int p = 0; p < f.PartCount; ++p) {
            const C& c = f.Parts[p];
            if (c.MinLength < 1 || c.MinLength > c.MaxLength) return false;
            if (optionalSeen && !c.Optional) return false;
            if (c.MinLength != c.MaxLength && p != f.PartCount - 1) return false;
            if (f.PredefinedLength && (c.MinLength != c.MaxLength || c.Optional)) return false;
            optionalSeen = optionalSeen || c.Optional;
        }
        if (i > 0) {
            const TGs1AiFormat& prev = kGs1Ais[i - 1];
            // Order by the AI's digits as a string: "235" sorts between "22" and "240".
            if (!(prev.Last < f.First)) return false;
        }
    }
    return true;
}
static_assert(wellFormed());

} // namespace

std::span<const TGs1AiFormat> Gs1AiTable() {
    return kGs1Ais;
}

const TGs1AiFormat* FindGs1Ai(std::string_view ai) {
    for (const TGs1AiFormat& f : kGs1Ais)
        if (ai.size() == f.First.size() && ai >= f.First && ai <= f.Last) return &f;
    return nullptr;
}

} // namespace quill::barcode
