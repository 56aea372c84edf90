// The index of a folder of test parts (index.tsv: a heading, then a row a part with its file, kind,
// faces, edges, area and size, tab-separated, and perhaps more).
#pragma once

#include <string>
#include <vector>

struct VyrTestCorpusPart
{
  std::string file, kind, faces, edges, area, size;
};

// The parts the folder's index lists, in its order; rows without a file are passed over. False
// when the folder has no index to read.
bool VyrTestReadCorpusIndex(const std::string& folder, std::vector<VyrTestCorpusPart>& parts);

// The shared folder of the corpus and the tools: VYR_SHARED_DIR, else ../shared beside the checkout
// (VYR_SOURCE_DIR, else the working folder).
std::string VyrTestSharedFolder();
