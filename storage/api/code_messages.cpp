// The text for a return code.
#include "api/configuration.h"
#include "common/text.h"
#include "messages/return_codes.h"
#include "services/message_output.h"

namespace {

// Consecutive codes with consecutive messages.
struct MessageRange {
    int16_t firstCode;
    int16_t lastCode;
    uint16_t firstMessage;
};

constexpr MessageRange kMessageRanges[] = {
    {-222, -222, 5707}, {-221, -221, 5706}, {-220, -220, 5700}, {-219, -219, 4960},
    {-218, -218, 4959}, {-217, -217, 5651}, {-216, -216, 4958}, {-215, -215, 4956},
    {-214, -214, 4957}, {-213, -213, 4954}, {-212, -212, 4953}, {-211, -211, 4952},
    {-210, -210, 4951}, {-209, -209, 4950}, {-208, -208, 4949}, {-207, -207, 4948},
    {-206, -206, 4947}, {-205, -205, 4946}, {-204, -204, 4945}, {-203, -203, 4944},
    {-202, -202, 4943}, {-201, -201, 4942}, {-190, -190, 4965}, {-124, -124, 301},
    {-123, -123, 296},  {-122, -122, 5761}, {-121, -121, 5760}, {-120, -120, 5759},
    {-119, -119, 5758}, {-118, -118, 5630}, {-117, -117, 5757}, {-116, -116, 5756},
    {-115, -115, 5755}, {-114, -114, 5754}, {-113, -113, 5753}, {-112, -112, 5752},
    {-111, -111, 5751}, {-110, -110, 5750}, {-109, -109, 4008}, {-108, -108, 4007},
    {-107, -107, 4006}, {-106, -106, 4005}, {-105, -105, 4004}, {-104, -104, 4003},
    {-103, -103, 4002}, {-102, -102, 4001}, {-101, -101, 4052}, {-57, -57, 210},
    {-56, -56, 209},    {-55, -55, 208},    {-54, -54, 4040},   {-53, -53, 4039},
    {-52, -52, 4038},   {-51, -51, 4037},   {-50, -50, 4017},   {1, 18, 4301},
    {20, 23, 4320},     {24, 24, 4238},     {25, 25, 268},      {26, 26, 4326},
    {27, 27, 4138},     {28, 28, 4144},     {29, 29, 4329},     {33, 33, 323},
    {34, 34, 324},      {51, 59, 4351},     {61, 63, 4361},     {64, 64, 4365},
    {65, 65, 4364},     {66, 66, 4366},     {101, 103, 4075},   {104, 104, 4089},
    {105, 105, 4078},   {106, 106, 4090},   {107, 107, 4231},   {108, 108, 4232},
    {109, 109, 201},    {110, 110, 4233},   {111, 111, 4227},   {113, 115, 4234},
    {116, 116, 4241},   {117, 117, 271},    {118, 120, 4242},   {121, 121, 272},
    {122, 122, 4245},   {123, 123, 202},    {124, 124, 4091},   {125, 125, 4221},
    {126, 126, 4201},   {127, 127, 4222},   {128, 128, 4092},   {129, 129, 4223},
    {130, 130, 4224},   {131, 131, 4031},   {132, 132, 4220},   {133, 133, 4074},
    {134, 134, 203},    {135, 135, 204},    {136, 136, 4029},   {137, 137, 4028},
    {138, 138, 273},    {139, 139, 274},    {145, 147, 275},    {148, 148, 4047},
    {149, 149, 4048},   {150, 150, 269},    {151, 151, 270},    {154, 154, 4225},
    {155, 155, 4603},   {156, 156, 4000},   {157, 157, 278},    {158, 158, 4226},
    {159, 161, 279},    {162, 167, 4251},   {168, 168, 282},    {169, 169, 4928},
    {173, 173, 4123},   {174, 174, 4024},   {175, 175, 4149},   {176, 176, 4058},
    {177, 177, 4049},   {181, 181, 4259},   {182, 182, 4258},   {183, 183, 4257},
    {184, 184, 4109},   {185, 185, 4119},   {186, 186, 4108},   {187, 187, 4107},
    {188, 188, 4099},   {189, 189, 4140},   {190, 190, 4141},   {200, 202, 4512},
    {291, 298, 4504},   {600, 600, 4143},   {601, 601, 4142},   {610, 615, 315},
    {620, 622, 205},    {2000, 2000, 211},  {2001, 2001, 212},  {2002, 2002, 321},
    {2004, 2004, 213},  {2006, 2011, 214},  {2013, 2020, 220},  {2022, 2027, 228},
    {2028, 2028, 283},  {2030, 2033, 234},  {2041, 2041, 238},  {2050, 2050, 239},
    {2060, 2065, 240},  {2066, 2066, 326},  {2070, 2070, 246},  {2080, 2082, 247},
    {2090, 2090, 250},  {2100, 2106, 251},  {2200, 2200, 258},  {2210, 2210, 259},
    {2220, 2220, 4041}, {2221, 2221, 260},  {2222, 2222, 4045}, {2223, 2223, 4046},
    {2225, 2227, 4217}, {2228, 2230, 261},  {2231, 2231, 325},  {2300, 2302, 264},
};

// A message begins with its identifier, such as QMT0272I, and a blank.
constexpr size_t kIdentifierLength = 8;

unsigned messageNumber(int code) {
    for (const MessageRange& range : kMessageRanges) {
        if (code >= range.firstCode && code <= range.lastCode) {
            return range.firstMessage + code - range.firstCode;
        }
    }
    return msg::kCodeWithoutText.number;
}

void ItoA(int32_t value, TextWriter& out) { out.format("%d", value); }

// Overwrites the identifier at the start of `text` with the code, as in "(RC121) ".
void SwapMsgNumWithRC(int16_t code, std::span<char> text) {
    char buffer[sizeof "(RC-32768)"];
    TextWriter label(buffer);
    ItoA(code, label.append("(RC"));
    label.append(')');
    if (label.size() < kIdentifierLength) label.append(' ', kIdentifierLength - label.size());
    padText(text.first(label.size()), label.text());
}

}  // namespace

int16_t vrnRCMsg(uint32_t /*handle*/, int16_t code, char* message) {
    if (!message) return VRN_RC_NO_MESSAGE_BUFFER;
    TextWriter out({message, VRN_MESSAGE_SIZE});
    int failure = globalAnchor ? VRN_RC_OK : readEnvironment();
    if (failure == VRN_RC_OK) failure = openMessages();
    if (failure != VRN_RC_OK) {
        out.format("rc = %d, vrnRCMsg error rc = %d", code, failure);
        return failure;
    }

    char text[kMessageBufferSize] = {};
    if (code == VRN_RC_OK) {
        nlsprintf(text, msg::kSuccess);
    } else {
        nlapimsg(messageNumber(code), text);
    }
    out.append(slice(text, 0, kIdentifierLength + 1));
    SwapMsgNumWithRC(code, text);
    out.append(text);
    return VRN_RC_OK;
}
