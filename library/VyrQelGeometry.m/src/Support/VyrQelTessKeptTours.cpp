// The tours of a support's contours, kept for each set of current faces.
#include "VyrQelTessKeptTours.h"

#include "VyrQelTessFace.h"
#include "VyrQelTessTriangle.h"

#include <algorithm>

// Hands out one store of contour tours per set of active faces, so that tours survive when faces
// are switched off and on again. This overload is a shortcut: unchanged arguments give the last
// entry without reading the faces. Otherwise the other overload builds a bit set of the active
// faces and looks it up. A new revision or ring change drops all entries, which ends the
// references handed out before.
VyrQelTessContourTours& VyrQelTessKeptTours::For(VyrQelTessFace* const* faces, int count, std::uint64_t revision,
                                                  std::uint64_t currentChanges)
{
  if (_valid && revision == _revision && VyrQelTessTriangle::GetRingChanges() == _ringChanges &&
      faces == _lastFaces && count == _lastCount && currentChanges == _lastChanges && !_kept.empty())
    return _kept.back()->tours;
  _lastFaces = faces;
  _lastCount = count;
  _lastChanges = currentChanges;
  return For(faces, count, revision);
}

VyrQelTessContourTours& VyrQelTessKeptTours::For(VyrQelTessFace* const* faces, int count, std::uint64_t revision)
{
  const std::uint64_t ringChanges = VyrQelTessTriangle::GetRingChanges();
  if (!_valid || revision != _revision || ringChanges != _ringChanges)
  {
    _kept.clear();
    _valid = true;
    _revision = revision;
    _ringChanges = ringChanges;
  }

  const int faceCount = faces ? std::max(count, 0) : 0;
  // Word 0 holds the face count and the rest one bit per face: 70 faces take 1 + 133 / 64 = 3
  // words, and face 65 is bit 1 of word 2.
  _current.assign(1 + (static_cast<std::size_t>(faceCount) + 63) / 64, 0);
  _current[0] = static_cast<std::uint64_t>(faceCount);
  for (int f = 0; f < faceCount; ++f)
    if (faces[f] && faces[f]->IsActive())
      _current[1 + static_cast<std::size_t>(f) / 64] |= std::uint64_t{1} << (f % 64);

  const auto found = std::find_if(_kept.rbegin(), _kept.rend(),
                                  [this](const std::unique_ptr<Kept>& kept) { return kept->current == _current; });
  if (found != _kept.rend())
  {
    // The most recently used set goes to the back, so that the oldest is the first to go.
    std::rotate(found.base() - 1, found.base(), _kept.end());
    return _kept.back()->tours;
  }
  // At the limit the front entry, the least recently used, makes room, and references to its tours
  // end here.
  if (_kept.size() >= kKeptSets)
    _kept.erase(_kept.begin());
  _kept.push_back(std::make_unique<Kept>());
  _kept.back()->current = _current;
  return _kept.back()->tours;
}
