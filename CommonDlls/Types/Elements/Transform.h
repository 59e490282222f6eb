// TypesDll::Transf_base: an affine transformation of points, twelve doubles
// in row order forming three rows of a 3-by-4 matrix whose fourth column is
// the translation. A point (x, y, z) maps to
//   (m[0] x + m[1] y + m[2] z + m[3],
//    m[4] x + m[5] y + m[6] z + m[7],
//    m[8] x + m[9] y + m[10] z + m[11]).
// Default-constructed it is the identity.
//
// A plain value: any thread may use its own values.
#ifndef TYPES_ELEMENTS_TRANSFORM_H_
#define TYPES_ELEMENTS_TRANSFORM_H_

#include "Types/Base/Geometry.h"
#include "Types/TypesExport.h"

namespace TypesDll {

struct TYPES_API Transf_base {
  double m[12] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};

  // The image of `p`, each row summed in the order of its entries.
  Point_base apply(const Point_base& p) const {
    Point_base out;
    out.x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    out.y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    out.z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
    return out;
  }
};

}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_TRANSFORM_H_
