// Whether the studio's size map leaves a specification's face partitions to a uniform mesh at the
// studio's mesh size. The specifications that lay a uniform pattern (3D-hole wall, mapped-circular,
// auto-map) refuse to mesh when it answers false.
#pragma once

class VyrQelExtIStSpec;

bool IsSizeMapCompatible(VyrQelExtIStSpec* specification);
