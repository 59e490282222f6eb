#include "Wrenlib/Stream/Keywords.h"

namespace {

// Index = position. Never reorder or remove an entry: stored records rely on
// every index.
const char* const kMEPKeywords[] = {
    "T",      "I",        "F",     "TS",     "CP",       "X",      "Y",       "W",      "H",
    "PT",     "SC",       "ST",    "PS",     "N",        "NL",     "NP",      "VP",     "FL",
    "CH",     "cel",      "ce",    "D",      "d",        "r",      "m",       "i",      "p",
    "n",      "o",        "t",     "E",      "EL",       "C",      "P",       "ci",     "hi",
    "S",      "SS",       "SR",    "Li",     "X_D",      "X_ID",   "X_L",     "X_AD",   "X_FF",
    "X_PF",   "X_PD",     "X_DL",  "X_A",    "X_FU",     "X_EL",   "X_FC",    "X_FD",   "X_FL",
    "X_J",    "X_G",      "X_CR",  "X_U",    "X_AC",     "X_SP",   "X_LC",    "X_CW",   "X_LM",
    "X_V",    "X_AL",     "X_AL1", "X_AL2",  "X_AL3",    "X_PFA",  "X_NP",    "X_PFS",  "X_SCM",
    "X_B",    "X_CL",     "X_PT",  "XC_AEL", "XC_LSDFL", "XC_N",   "XC_PCCL", "XC_PCL", "XC_PECL",
    "XC_PEL", "XC_ASLPE", "XC_DF", "XC_DFP", "XC_ECP",   "XC_ELP", "XC_SLC",  "XC_TCP", "XC_TLP",
    "XC_M",   "XC_A",     "XC_AL", "XC_R",   "XC_IAL",   "XC_V",   "XC_F",    "XC_MA",  "XC_MI",
    "XC_P",   "XC_I",     "XC_E",  "XC_T",   "XC_G",     "XC_ST",  "XC_PT",   "XC_IV",  "XC_DV",
    "XC_SV",  "XC_RO",    "XC_U",  "XC_AV",  "P_PP",     "P_HP",   "P_EP",    "P_CP",   "P_CO",
    "ESP",    "CE",       "fe",    "fu",     "ew",       "ed",     "si",      "hl",     "wl",
    "cq",     "ne",       "nen",   "ss",     "nfs",      "rgs",    "rgss",    "inT",    "outT",
    "bcID",   "bcIDs",    "LMP",
};
static_assert(sizeof kMEPKeywords / sizeof kMEPKeywords[0] == 138,
              "the building-services table holds 138 keywords");

const char* const kItemClassificationKeywords[] = {"cr", "L", "R", "N", "S",
                                                   "E",  "y", "m", "d", "CN"};
static_assert(sizeof kItemClassificationKeywords / sizeof kItemClassificationKeywords[0] == 10,
              "10 classification keywords");

}  // namespace

void TypesDll::MEP::Keywords::Init() const { Insert(kMEPKeywords); }

void TypesDll::ItemClassification::Keywords::Init() const { Insert(kItemClassificationKeywords); }

// The table objects: one function-local object each, so that a use from
// another unit's static initialisation finds it built, and all of them built
// when the library loads, in this order, by `built_at_load` (each empty until
// its first look-up). Destroyed at unload.
namespace Wrenlib {
namespace TML {

const LinkerElement::Keywords& LinkerElementKeywords() {
  static const LinkerElement::Keywords table;
  return table;
}
const TypesDll::MEP::Keywords& MEPKeywords() {
  static const TypesDll::MEP::Keywords table;
  return table;
}
const TypesDll::LightingPlan::Keywords& LightingPlanKeywords() {
  static const TypesDll::LightingPlan::Keywords table;
  return table;
}
const TypesDll::ItemClassification::Keywords& ItemClassificationKeywords() {
  static const TypesDll::ItemClassification::Keywords table;
  return table;
}
const TypesDll::Openers::Keywords& OpenersKeywords() {
  static const TypesDll::Openers::Keywords table;
  return table;
}
const TypesDll::Ipc::Keywords& IpcKeywords() {
  static const TypesDll::Ipc::Keywords table;
  return table;
}

namespace {

// The network table's object of this unit; the installer readers keep their
// own, so nothing reads this one.
const Wrenlib::Net::Keywords& NetKeywords() {
  static const Wrenlib::Net::Keywords table;
  return table;
}

[[maybe_unused]] const bool built_at_load = [] {
  LinkerElementKeywords();
  MEPKeywords();
  LightingPlanKeywords();
  NetKeywords();
  ItemClassificationKeywords();
  OpenersKeywords();
  IpcKeywords();
  return true;
}();

}  // namespace
}  // namespace TML
}  // namespace Wrenlib
