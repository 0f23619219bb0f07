// The names of the verb types, for traces.
#include "session/verb.h"

namespace {

// Turns the type byte of a verb into a name for traces. The names stand in a constant table of
// codes, which SessVerbType searches from the start; a code without a row gets a fixed substitute
// text. No state is kept between calls.
struct VerbName {
    // A plain byte rather than a VerbType, because the table also names codes that the enum has no
    // member for, such as 3 and 48.
    uint8_t code;
    const char* name;
};

// clang-format off
constexpr VerbName kVerbNames[] = {
    {  3, "AuthDel"},           {  4, "AuthQry"},           {  7, "Data"},
    {  9, "Confirm"},           { 10, "ConfirmResp"},       { 13, "ArchQryResp"},
    { 14, "BackQryResp"},       { 17, "AuthResult"},        { 18, "BeginTxn"},
    { 19, "EndTxn"},            { 20, "SignOff"},           { 22, "SignOnAuth"},
    { 24, "Ping"},              { 26, "SignOn"},            { 28, "SignOnResp"},
    { 29, "Identify"},          { 30, "IdentifyResp"},      { 32, "CSQryPending"},
    { 33, "CSQryPendResp"},     { 34, "CSStartOp"},         { 35, "CSResults"},
    { 36, "CSQrySchedules"},    { 37, "CSQrySchedResp"},    { 48, "MigrIns"},
    { 49, "MigrUpd"},           { 50, "MigrRebind"},        { 51, "MigrDel"},
    { 52, "MigrQryAll"},        { 53, "MigrQryItem"},       { 54, "MigrQryResp"},
    { 55, "MigrRtrv"},          { 56, "MigrBeginData"},     { 57, "MigrEndData"},
    { 70, "ArchQry"},           { 71, "BackQry"},           { 72, "ObjRtrv"},
    { 73, "ObjRtrvPartial"},    { 80, "BeginObjData"},      { 81, "EndObjData"},
    { 82, "PartialObjData"},    { 96, "BackActiveQry"},     { 97, "BackActiveQryResp"},
    {112, "XIArchive"},         {113, "XIBackup"},          {114, "XISpaceMg"},
    {115, "XIAuth"},            {116, "XIFSImport"},        {117, "XIInsertResp"},
    {118, "XIPrepExport"},      {119, "XIPrepExportResp"},  {120, "XIQryDefn"},
    {121, "XIQryDefnResp"},     {122, "XIQryObject"},       {123, "XIQryObjectResp"},
    {136, "ArchDel"},           {137, "ArchIns"},           {138, "ArchUpd"},
    {139, "ArchMigr"},          {140, "BackDel"},           {141, "BackIns"},
    {142, "BackMigr"},          {143, "BackInsNorm"},       {144, "BackRebind"},
    {145, "BackUpd"},           {146, "ArchInsNorm"},       {147, "MigrInsNorm"},
    {148, "BackUpdAttr"},       {160, "PSQry"},             {161, "PSQryResp"},
    {176, "FSAdd"},             {177, "FSUpd"},             {178, "FSDel"},
    {179, "FSQry"},             {180, "FSQryResp"},         {193, "AuthDef"},
    {194, "AuthQryResp"},       {218, "VerUpd"},            {221, "OpenReg"},
    {240, "AdmCmd"},            {241, "AdmCmdResp"},
};
// clang-format on

}  // namespace

// The rows are compared one after another, so the table may have gaps and needs no order. Type 19
// gives "EndTxn", while 8 matches no row and gives "(Unknown)". The result points at a string
// literal: it stays valid and must not be freed.
const char* SessVerbType(VerbType type) {
    for (const VerbName& row : kVerbNames) {
        if (row.code == static_cast<uint8_t>(type)) return row.name;
    }
    // A text instead of null, so that a caller can hand the result straight to a format.
    return "(Unknown)";
}
