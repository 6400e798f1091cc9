#pragma once
// Registers the photo windows with the rules that open them: the size
// dialog of the photo module, the drop folder's folder dialog and preview,
// the webcam window of TWebCamControl, the export's folder dialog. The
// program calls it at start-up.
void InstallerFenetresPhotos();
