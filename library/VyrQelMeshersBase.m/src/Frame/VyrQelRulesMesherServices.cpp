// The default rule sets of the kinds of mesh part, read from their template files in the "FEM"
// folders of the reference-file folders.
#include "VyrQelRulesMesherServices.h"

#include "VyrFileSystem.h"
#include "VyrGetEnv.h"
#include "VyrListVal.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <string>
#include <string_view>

namespace
{
// One row per kind of mesh part. `ruleType` serves twice: it is the type name that
// GetMeshRulesType returns and the extension of the template file that BuildMeshRules looks for.
struct Template
{
  VyrQelMeshPartTemplate kind;
  const char* name;
  const char* ruleType;
};

// Kinds may share a file: VyrQelTetTemplate and VyrQelTet2Template both lead to
// VyrQelDefaultTet.VyrQelTetRule. Find returns the first row of a kind, so a second row for the
// same kind would have no effect.
constexpr Template kTemplates[] = {
    {VyrQelOctree3DTemplate, "VyrQelDefaultOctree3D", "VyrQelOct3DRule"},
    {VyrQelOctree2DTemplate, "VyrQelDefaultOctree2D", "VyrQelOct2DRule"},
    {VyrQelSurfaceQuadTemplate, "VyrQelDefaultSurfaceQuad", "VyrQelSurfQuadRule"},
    {VyrQelSurfaceTriaTemplate, "VyrQelDefaultSurfaceTria", "VyrQelSurfTriaRule"},
    {VyrQelTetTemplate, "VyrQelDefaultTet", "VyrQelTetRule"},
    {VyrQelTet2Template, "VyrQelDefaultTet", "VyrQelTetRule"},
    {VyrQelSweepTemplate, "VyrQelDefaultSweep", "VyrQelSweepRule"},
    {VyrQelBeamTemplate, "VyrQelDefaultBeam", "VyrQelBeamRule"},
    {VyrQelPartitionHexTemplate, "VyrQelDefaultPartitionHex", "VyrQelPartitionHexRule"},
    {VyrQelTetHVTTemplate, "VyrQelDefaultTet_HVT", "VyrQelTetRule"},
    {VyrQelTetHVTDesignTemplate, "VyrQelDefaultTet_HVT_Design", "VyrQelTetRule"},
    {VyrQelTetHVTResultRobustTemplate, "VyrQelDefaultTet_HVT_Result_Robust", "VyrQelTetRule"},
    {VyrQelTetHVTResultQualityTemplate, "VyrQelDefaultTet_HVT_Result_Quality", "VyrQelTetRule"},
    {VyrQelOctree3DHVTTemplate, "VyrQelDefaultOctree3D_HVT", "VyrQelOct3DRule"},
    {VyrQelOctree3DHVTDesignTemplate, "VyrQelDefaultOctree3D_HVT_Design", "VyrQelOct3DRule"},
    {VyrQelOctree3DHVTResultRobustTemplate, "VyrQelDefaultOctree3D_HVT_Result_Robust", "VyrQelOct3DRule"},
    {VyrQelOctree3DHVTResultQualityTemplate, "VyrQelDefaultOctree3D_HVT_Result_Quality", "VyrQelOct3DRule"},
    {VyrQelSurfaceTriaQRWTemplate, "VyrQelDefaultSurfaceTria_QRW", "VyrQelSurfTriaRule"},
};

const Template* Find(VyrQelMeshPartTemplate kind)
{
  for (const Template& entry : kTemplates)
    if (entry.kind == kind)
      return &entry;
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\n!!!Rule template not found!!!\n");
  return nullptr;
}
}  // namespace

HRESULT VyrQelRulesMesherServices::GetMeshRulesType(VyrQelMeshPartTemplate kind, VyrUnicodeString& type)
{
  type = VyrUnicodeString();
  const Template* entry = Find(kind);
  if (!entry)
    return E_FAIL;
  type = entry->ruleType;
  return S_OK;
}

HRESULT VyrQelRulesMesherServices::BuildMeshRules(VyrQelMeshPartTemplate kind, VyrQelRulesSet*& rules)
{
  rules = nullptr;
  const Template* entry = Find(kind);
  if (!entry)
    return E_FAIL;
  const std::string file = std::string(entry->name) + "." + entry->ruleType;
  return BuildFromTemplate(file.c_str(), rules);
}

HRESULT VyrQelRulesMesherServices::BuildFromTemplate(const char* name, VyrQelRulesSet*& rules)
{
  rules = nullptr;
  if (!name)
    return E_INVALIDARG;
  // The variable is read once, at the first call that gets here, and kept for the life of the
  // process; a later change to the environment is not seen. An unset variable becomes an empty
  // string and ends in the failure below.
  static const std::string folders = [] {
    const char* value = VyrGetEnv("VyrReffilesPath");
    return std::string(value ? value : "");
  }();
  if (folders.empty())
    return VYR_FAIL("no folders for the reference files are set");

  VyrUnicodeString found;
  // Walks the folders, separated by semicolons, in order and stops at the first match: with "A;B",
  // a file in the FEM folder of A hides one of the same name under B. The view is on the static
  // string, which outlives it.
  std::string_view rest = folders;
  while (found.Str().empty())
  {
    const std::size_t cut = rest.find(';');
    const std::string_view folder = rest.substr(0, cut);
    const VyrUnicodeString directory = VyrFileSystem::Join(VyrUnicodeString(folder), "FEM");
    VyrListVal<VyrUnicodeString> entries;
    // A folder that cannot be listed is passed over and the search goes on with the next one.
    if (SUCCEEDED(VyrFileSystem::ListDirectory(directory, entries)))
      for (const VyrUnicodeString& entry : entries)
      {
        const VyrUnicodeString path = VyrFileSystem::Join(directory, entry);
        if (VyrFileSystem::FileName(path).Str() == name)
        {
          found = path;
          break;
        }
      }
    // npos marks the last folder. Without this exit, npos + 1 would wrap to 0 and the same folder
    // would be searched again without end.
    if (cut == std::string_view::npos)
      break;
    rest = rest.substr(cut + 1);
  }

  // When no folder has the file, `found` is still empty and the read decides the outcome. A read
  // that succeeds without yielding rules becomes E_FAIL, so S_OK comes only with a non-null
  // `rules`.
  const HRESULT read = VyrQelRulesSetServicesPrivate::ReadFromFile(found, rules);
  if (FAILED(read) || !rules)
    return FAILED(read) ? read : E_FAIL;
  return S_OK;
}
