/*
 * Holds the fixed keyword lists of five keyword tables and the Init overrides that pass each list
 * to the base's Insert. A keyword's position in its array is its index, so new entries can only be
 * appended. Each static_assert compares an array's real length with the count that its class
 * comment states, so an added or dropped entry stops the build. The three const namespace-scope
 * table objects are constructed during the module's static initialization, in the order they are
 * declared.
 */
#include "Types/Elements/ElementKeywords.h"

namespace {

// Index = position. Never reorder or remove an entry: stored records and
// the host rely on every index.
const char* const kLinkerElementKeywords[] = {
    "cel",   "ce",    "EL",   "E",     "T",    "I",     "TS",    "D",     "c",    "lt",    "lw",
    "ht",    "ho",    "fc",   "hp",    "nd",   "sh",    "uo",    "na",    "TN",   "TP",    "TU",
    "TWA",   "TLOCK", "TH",   "TARC",  "TUSR", "TUSRS", "TSGN",  "TACC",  "TOPT", "TOPTS", "TVO",
    "TPO",   "TR",    "TOD",  "TWADE", "TSID", "PVO",   "PF",    "PN",    "PE",   "PD",    "SI",
    "SC",    "SRD",   "STD",  "SPSN",  "SPN",  "SCP",   "SCI",   "SCD",   "SRO",  "SN",    "SCAF",
    "SSGBC", "SAO",   "SMFI", "SMPF",  "SSBC", "SGBC",  "SGRI",  "SGFT",  "SCT",  "SHT",   "SGTT",
    "SDT",   "SCV",   "SVC",  "SINS",  "STRI", "STM",   "SPR",   "SSU",   "SICO", "SID",   "SIG",
    "SIC",   "SIR",   "SIW",  "SIH",   "SHS",  "STS",   "SISR",  "SLS",   "SES",  "SDS",   "SUI",
    "SIWP",  "SDOD",  "SDOT", "SOPD",  "SMOD", "SPIR",  "MOFD",  "MD",    "MPTO", "MBVL",  "MBRL",
    "MPTN",  "MDY",   "MCV",  "MIN",   "MVO",  "MRMAX", "MRMIN", "MAPTO", "MABV", "LLS",   "LGM",
    "LLV",   "LSSB",  "LSWB", "LSDC",  "LDOD", "LSSL",  "LSRT",
};
// The count comes from the array itself. Inserting or deleting an entry without also changing 117
// here fails to compile, which keeps the documented positions ("cel" 0 to "E" 3) in step with the
// array.
static_assert(sizeof kLinkerElementKeywords / sizeof kLinkerElementKeywords[0] == 117,
              "the element-list table holds 117 keywords");

// This file builds no table object for this list. Only its Init override refers to it.
const char* const kIpcKeywords[] = {
    "I",   "D",   "T",   "S",   "C",   "CP",  "R",   "RT",  "RP",
    "SID", "SEQ", "CID", "TSP", "APV", "CLV", "EGV", "PID",
};
static_assert(sizeof kIpcKeywords / sizeof kIpcKeywords[0] == 17, "17 command-record keywords");

const char* const kLightingPlanKeywords[] = {
    "E",     "LCLS",  "LWLS",  "LTLS",   "LSLS",  "LSPLS", "LLTSG", "LCLSi",
    "LWLSi", "LTLSi", "LSLSi", "LSPLSi", "LATSG", "LTTSG", "LETS",
};
static_assert(sizeof kLightingPlanKeywords / sizeof kLightingPlanKeywords[0] == 15,
              "15 symbol-replacement keywords");

// Short keywords such as "D", "TS", "I" and "T" also appear in other arrays, each at its own
// index. Every table resolves them independently.
const char* const kOpenerKeywords[] = {"RAS", "RAE", "L", "AO", "D", "TS", "I", "T", "HL", "WCA"};
static_assert(sizeof kOpenerKeywords / sizeof kOpenerKeywords[0] == 10, "10 opener keywords");

const char* const kNetKeywords[] = {
    "PWD", "IID", "NP", "CN", "ED", "CT", "TW", "Fl", "Ol",
    "SI",  "B",   "PS", "P",  "ID", "DS", "SF", "V",
};
// The network class lives in Wrenlib::Net, but its list is defined here, like the others.
static_assert(sizeof kNetKeywords / sizeof kNetKeywords[0] == 17, "17 network keywords");

// Types' own table objects, built at load and read by nothing in Types; the
// streams read through Wrenlib's objects.
const LinkerElement::Keywords linker_keywords;
// This is a second object of the same linker class, next to linker_keywords.
const LinkerElement::Keywords linker_keywords_second;
const TypesDll::LightingPlan::Keywords lighting_plan_keywords;
const TypesDll::Openers::Keywords opener_keywords;

}  // namespace

// The whole 117-entry array goes to Insert in one call.
void LinkerElement::Keywords::Init() const { Insert(kLinkerElementKeywords); }

void TypesDll::Ipc::Keywords::Init() const { Insert(kIpcKeywords); }

void TypesDll::LightingPlan::Keywords::Init() const { Insert(kLightingPlanKeywords); }

void TypesDll::Openers::Keywords::Init() const { Insert(kOpenerKeywords); }

// This Init belongs to the Wrenlib::Net class declared in this module's header, not to a Types
// namespace.
void Wrenlib::Net::Keywords::Init() const { Insert(kNetKeywords); }
