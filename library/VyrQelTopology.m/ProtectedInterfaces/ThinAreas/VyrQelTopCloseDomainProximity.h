// What the close-domain search found nearest to a vertex: the facing edge, where on it and how far,
// the domain it was found in and, when it carries one that counts, the mesh spec of the edge.
// The search allocates the record and hands it over; Free releases the path and the record.
#pragma once

class VyrIQelStSpec;
class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopEdge;

struct VyrQelTopCloseDomainProximity
{
  // The spec kind of meshing around a hole, whose "SizeLayers" are the widths of its layers.
  static constexpr int kHoleSpec = 9;

  double abscissa = 0.0;  // along the edge, 0 at its first vertex
  double distance = 0.0;  // from the vertex to the point
  double point[3] = {0.0, 0.0, 0.0};
  VyrQelTopEdge* edge = nullptr;      // not owned
  VyrQelTopDomain* domain = nullptr;  // not owned
  VyrQelTessCurve* path = nullptr;    // one reference held, when the path was asked for
  VyrIQelStSpec* spec = nullptr;      // not owned
  double band = 0.0;                  // 1.5 x the minimum size plus the layers of the spec
  int specKind = 0;

  // The distance less the band for a hole spec: a vertex inside the layers of a hole is nearer
  // than any plain edge.
  double EffectiveDistance() const { return spec && specKind == kHoleSpec ? distance - band : distance; }

  // Releases the path reference and deletes the record; null is allowed.
  static void Free(VyrQelTopCloseDomainProximity* record);
};
