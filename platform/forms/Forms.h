#pragma once
// The forms layer in one include: forms, controls, common controls (toolbar, status bar, image
// list), drive/directory/file lists, menus, picture boxes, pictures, message boxes, the common file
// dialog and the Screen object.
#include "platform/forms/Color.h"
#include "platform/forms/CommonControls.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Control.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileControls.h"
#include "platform/forms/Font.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Picture.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
