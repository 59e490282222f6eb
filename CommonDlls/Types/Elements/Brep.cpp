/*
 * Counting and filling share one index walk, so getPointCount matches exactly how many points
 * fillPointList writes, in the same order.
 */
#include "Types/Elements/Brep.h"

namespace TypesDll {
namespace Geometry {

template <typename Visit>
void Brep::forEachIndex(Visit visit) const {
  auto walk = [&visit](const std::vector<Face>& chosen) {
    for (const Face& face : chosen) {
      for (const Loop& loop : face) {
        for (uint64_t index : loop.vertexIndices) visit(index);
      }
    }
  };
  // A non-empty `faces` hides `faceGroups` completely; the two are never merged.
  if (!faces.empty()) {
    walk(faces);
    return;
  }
  for (const FaceGroup& group : faceGroups) walk(group.faces);
}

uint64_t Brep::getPointCount() const {
  uint64_t count = 0;
  forEachIndex([&count](uint64_t) { ++count; });
  return count;
}

void Brep::fillPointList(Point_base*& points) const {
  Point_base* next = points;
  // Only the copy `next` advances.
  forEachIndex([this, &next](uint64_t index) { *next++ = vertices[index]; });
}

}  // namespace Geometry
}  // namespace TypesDll
