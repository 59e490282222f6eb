/*
 * Holds the three building hooks, which stay null until the host sets them, and a routine that
 * hands them one sample building.
 */
#include "Types/Base/JustForTest.h"

namespace TypesDll {

namespace ExportImport {

void (*s_Call_Building_clearAll)() = nullptr;
void (*s_Call_Building_create)(const Building& building, const Level::OffsetData& offset) = nullptr;
void (*s_Call_Building_postCreateBuildings)() = nullptr;

}  // namespace ExportImport

void JustForTest() {
  ExportImport::Building building;
  building.id = VELGUID::generate();
  building.number = 0;
  building.name = L"Building 1";
  building.flag = true;
  building.value = 10000.0;
  building.levels.push_back({VELGUID::generate(), 0, L"1. floor", 0.0});
  building.levels.push_back({VELGUID::generate(), 1, L"2. floor", 3000.0});

  if (ExportImport::s_Call_Building_clearAll) ExportImport::s_Call_Building_clearAll();
  if (ExportImport::s_Call_Building_create) {
    // The building and the default offset live only until this call returns, so a hook that keeps
    // either must copy it.
    ExportImport::s_Call_Building_create(building, Level::OffsetData());
  }
  if (ExportImport::s_Call_Building_postCreateBuildings) {
    ExportImport::s_Call_Building_postCreateBuildings();
  }
}

}  // namespace TypesDll
