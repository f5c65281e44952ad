// Keeps the game library non-empty while subsystems are added.
namespace rovanta { [[maybe_unused]] static const int kGameLibraryAnchor = 0; }
