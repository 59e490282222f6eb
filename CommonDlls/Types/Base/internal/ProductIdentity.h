// The maker's company name, the edition code and the product year, kept in
// one place: the registry roots, the version checks (of the host and of the
// .NET assemblies) and the year placeholder all use them.
// Internal to Types; the host reads them through getCompany and the
// registry-name builders.
#ifndef TYPES_BASE_INTERNAL_PRODUCTIDENTITY_H_
#define TYPES_BASE_INTERNAL_PRODUCTIDENTITY_H_

namespace TypesDll {
namespace internal {

constexpr char kCompanyName[] = "Velorin";
constexpr wchar_t kCompanyNameW[] = L"Velorin";
constexpr char kEditionCode[] = "RV";
constexpr int kProductYear = 2026;
constexpr char kProductYearText[] = "2026";
constexpr wchar_t kProductYearTextW[] = L"2026";

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_PRODUCTIDENTITY_H_
