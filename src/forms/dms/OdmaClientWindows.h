#pragma once
// The ODMA document picker, drawn here for the ODMA stand-in (Odma.h): the documents of the
// system in a pick-one list (TrimPickOne_Dialog, shown modally through ShowModal, so tests
// answer it by its controls), name and document id in two columns.

// Makes the picker ODMA's window (Odma::SetClientWindows).
void InstallOdmaClientWindows();
