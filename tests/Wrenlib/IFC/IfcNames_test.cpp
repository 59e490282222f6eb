/*
 * Checks that each named IFC text constant, from the property-set, information-name and type
 * families, holds exactly the listed wide text.
 */
#include "Wrenlib/IFC/IfcNames.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/Convert.h"
#include "Wrenlib/IFC/internal/IfcNames.h"

BOOST_AUTO_TEST_SUITE(IfcNames)

struct NameCase {
  // A reference to the library's own std::wstring constant, so the table keeps no copy of it.
  const std::wstring& constant;
  const wchar_t* text;
};

// Names whose texts do not follow their family's rule, the repaired standard
// names, and a sample of those that do.
BOOST_AUTO_TEST_CASE(TextsAreExactlyAsListed) {
  // Spelling is checked exactly as stored. A text that differs from its constant's identifier,
  // such as the type BoxAlignment or PositivePlaneAngleMeasure, must keep that exact text.
  // NotDefinedForThisType is the empty text.
  const NameCase cases[] = {
      {IFC_Pset::BeamCommon, L"Pset_BeamCommon"},
      {IFC_Pset::ObjectCommon, L"Tessaron.QZ ObjectCommon"},
      {IFC_Pset::LightFixtureTypeCommon, L"Pset_LightFixtureTypeCommon"},
      {IFC_Pset::LampFixtureTypeCommon, L"LampFixtureTypeCommon"},
      {IFC_Pset::FootingCommonBar, L"Pset_ReinforcementBarCountOfIndependentFooting"},
      {IFC_Pset::FootingCommonPitch, L"Pset_ReinforcementBarPitchOfContinuousFooting"},
      {IFC_Pset::MaterialCommon, L"Showroom"},
      {IFC_Pset::MechanicalMaterialPropertiesCommon, L"MechanicalMaterialProperties"},
      {IFC_Pset::ProductsOfCombustionMaterialPropertiesCommon,
       L"ProductsOfCombustionMaterialProperties"},
      {IFC_Pset::TessaronCommon, L"Tessaron.QZ Common"},
      {IFC_Pset::DoorStyle, L"DoorStyle properties"},
      {IFC_Pset::WindowPanel, L"WindowPanel properties"},
      {IFC_Pset::UnknownCommon, L"Unknown Common"},
      {IFC_Pset::NotDefinedForThisType, L""},
      {IFC_Pset::Pset_FlowSegmentDuctSegment, L"Pset_FlowSegmentDuctSegment"},
      {IFC_Pset::Pset_FlowTerminalAirTerminal, L"Pset_FlowTerminalAirTerminal"},
      {IFC_InfoName::Name, L"Name"},
      {IFC_InfoName::Leiras, L"Leiras"},
      {IFC_InfoName::SprinklerProtection, L"SprinklerProtection"},
      {IFC_InfoName::SprinklerProtectionAutomatic, L"SprinklerProtectionAutomatic"},
      {IFC_InfoName::WorktopXML, L".Worktop"},
      {IFC_InfoName::WardrobeXML, L".Wardrobe"},
      {IFC_InfoName::StretchXML, L".Stretch"},
      {IFC_InfoName::HasSoundAttentuation, L"HasSoundAttentuation"},
      {IFC_InfoName::N20Content, L"N20Content"},
      {IFC_InfoName::Status, L"Status"},
      {IFC_Type::AbsorbedDoseMeasure, L"IfcAbsorbedDoseMeasure"},
      {IFC_Type::BoxAlignment, L"IfcBoxAlignement"},
      {IFC_Type::TextAlignment, L"IfcTextAlignement"},
      {IFC_Type::PositivePlaneAngleMeasure, L"IfcPositivePlanceAngleMeasure"},
      {IFC_Type::KinematicViscosityMeasure, L"KinematicViscosityMeasure"},
      {IFC_Type::Material, L"IfcMaterial"},
      {IFC_Type::LocalTime, L"IfcLocalTime"},
      {IFC_Type::TESSARONOldVariables, L"TESSARONOldVariables"},
      {IFC_Type::XML, L"XML"},
      {IFC_Type::PEnum_LightDistribution, L"PEnum_LightDistributionType"},
      {IFC_Type::PEnum_ElementStatus, L"PEnum_ElementStatus"},
  };
  for (const NameCase& c : cases) {
    // The wide text is converted to UTF-8 only for the failure message.
    BOOST_TEST_INFO("expected " << TypesDll::Convert::UTF16ToUTF8(c.text));
    // Comparing a std::wstring with a wchar_t pointer compares contents up to the pointer's
    // terminating zero.
    BOOST_TEST(c.constant == c.text);
  }
}

BOOST_AUTO_TEST_SUITE_END()
