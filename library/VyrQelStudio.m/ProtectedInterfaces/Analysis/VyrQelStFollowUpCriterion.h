// How well a face follows its support: the kinds of follow-up value (0 perfect, 1 turned over;
// kind 3 is a distance in millimetres).
#pragma once

#include <cstdint>

enum VyrQelStFollowUpCriterion : std::int32_t
{
  VyrQelStFollowUpNodeNormals = 0,     // face normal against the support normals at its nodes
  VyrQelStFollowUpEdgeNormals = 1,     // turn of the normals across the face's inner edges
  VyrQelStFollowUpCentreNormal = 2,    // face normal against the support normal at its centre
  VyrQelStFollowUpCentreDistance = 3,  // distance from the centre to the support
  VyrQelStFollowUpQuadFold = 4,        // the better diagonal split of a quadrangle
};
