// The ui widget family.
#pragma once

#include "ui/UIWidget.h"
#include "ui/UIButton.h"
#include "ui/UIImageView.h"
#include "ui/UILayout.h"
#include "ui/UILoadingBar.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"
#include "ui/UITextField.h"
