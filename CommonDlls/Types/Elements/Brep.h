// The host's boundary representation of a solid, as far as Types reads it:
// the two operations that flatten its face loops into one list of points.
// The host's class adds the rest and is the only caller.
//
// Faces are taken from `faces` when it is not empty, else from every group
// of `faceGroups` in order; for each face, each loop, each vertex index in
// order. Every index must be smaller than the number of vertices.
#ifndef TYPES_ELEMENTS_BREP_H_
#define TYPES_ELEMENTS_BREP_H_

#include <cstdint>
#include <vector>

#include "Types/Base/Geometry.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Geometry {

class TYPES_API Brep {
 public:
  struct Loop {
    std::vector<uint64_t> vertexIndices;  // into `vertices`
  };
  using Face = std::vector<Loop>;
  struct FaceGroup {
    std::vector<Face> faces;
  };

  std::vector<Point_base> vertices;
  std::vector<FaceGroup> faceGroups;
  std::vector<Face> faces;

 protected:
  // The number of vertex indices over all loops of the chosen faces.
  uint64_t getPointCount() const;
  // Writes the point of each such index, in order, into points[0],
  // points[1], ...; the array must hold getPointCount() points. The pointer
  // itself is left as it is.
  void fillPointList(Point_base*& points) const;

 private:
  // Calls `visit` with each vertex index of the chosen faces, in order.
  template <typename Visit>
  void forEachIndex(Visit visit) const;
};

}  // namespace Geometry
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_BREP_H_
