// Placeholder translation unit for a module that has no source yet.
