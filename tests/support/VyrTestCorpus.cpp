/*
 * Reads a corpus index into rows of plain text, converting no number, and derives the shared
 * folder from the environment.
 */
#include "VyrTestCorpus.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

bool VyrTestReadCorpusIndex(const std::string& folder, std::vector<VyrTestCorpusPart>& parts)
{
  parts.clear();
  std::ifstream index(folder + "/index.tsv");
  if (!index)
    return false;
  std::string line;
  std::getline(index, line);  // the heading
  while (std::getline(index, line))
  {
    std::istringstream fields(line);
    // A row with fewer than six fields leaves the remaining ones empty; columns after the sixth
    // are ignored.
    VyrTestCorpusPart part;
    std::getline(fields, part.file, '\t');
    std::getline(fields, part.kind, '\t');
    std::getline(fields, part.faces, '\t');
    std::getline(fields, part.edges, '\t');
    std::getline(fields, part.area, '\t');
    std::getline(fields, part.size, '\t');
    if (!part.file.empty())
      parts.push_back(part);
  }
  return true;
}

std::string VyrTestSharedFolder()
{
  const char* shared = std::getenv("VYR_SHARED_DIR");
  const char* source = std::getenv("VYR_SOURCE_DIR");
  // With neither variable set this gives "./../shared". A variable set to nothing still counts as
  // set.
  return shared ? std::string(shared) : std::string(source ? source : ".") + "/../shared";
}
