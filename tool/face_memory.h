// What the model of a voxel box will cost before a face of it is built: the faces counted in one
// walk over the box and the memory their build and files take, against what the process may
// still use. A box past it is refused instead of running out of memory half-way.
#pragma once

#include <cstdint>

// The faces the six passes will emit for the box as it stands, merged as the emitter merges
// them when ReduceFaces is 1.
double CountFaces();

// The memory a model of that many faces takes at the run's peaks: its build stream, triangle
// lists and OBJ lists while it is ended, its triangles and the GL driver's copy while it is first
// drawn, and the writers' buffers.
int64_t FaceBuildBytes(double faces);

// Counts the faces and, when their memory is more than the process may use, ends the run
// (EndToolRun, error 7) with "Not enough memory for <faces> faces: about <estimate> MB needed,
// <limit> MB available".
void EndWhenFacesDoNotFit();
