#pragma once
// The package list's changes that the packages tree starts, with the message the user sees when
// one fails: the engine's calls report nothing themselves. Each leaves the list (and its parallel
// path array) whole: a refused or failed change changes nothing. A file that is listed already is
// refused without a word: the package it holds is in the tree as it was.

#include "engine/storage/Projects.h"

#include "framework/String.h"

enum class OpenResult {
    opened,       // the package is the list's new last one
    cancelled,    // the user closed the file dialog: nothing to report
    listed,       // the file is in the list already: nothing changes, nothing to report
    failed,       // see the message
};

// Lists the package file at path (OpenPackageFile); a file already listed (whatever the spelling
// of its path) gives listed; a list already at the tree's limit, or a file that does not load,
// gives failed with a message naming the file.
OpenResult OpenPackageAt(const CString& path, CProjects& projects, CString* message);
// Asks for a package file with the system's file dialog (owned by owner, starting in the data
// folder with the name "*.tkpj"), then OpenPackageAt.
OpenResult OpenPackageFromUser(HWND owner, CProjects& projects, CString* message);

// Removes package index and its path together; false for an index outside the list.
bool RemovePackageAt(CProjects& projects, int index);
// Removes project index of package packageIndex; false for an index outside either array.
bool RemoveProjectAt(CProjects& projects, int packageIndex, int index);
