#pragma once
// The live terrain pieces, in the order they were made (a corner piece sits between the two
// pieces it joins).
#include <memory>
#include <vector>

#include "terrain/terrain_piece.h"

namespace rov {

struct TerrainPool {
    std::vector<std::shared_ptr<TerrainPiece>> TerrainPieces;
};

}  // namespace rov
