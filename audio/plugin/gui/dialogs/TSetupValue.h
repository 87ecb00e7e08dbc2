#pragma once

#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "datamodel/objects/CParamInfo.h"

namespace Velk::Audio::Plugin {

// A set-up dialog's value of a setting: a plain parameter, the value as it is.
template <class Setting, class T>
using TSetupValue = Velk::DataModel::TCaptureValueWrapper<Setting, Velk::DataModel::Objects::IConstParamInfo,
                                                          Velk::DataModel::Objects::CParamInfo, T, T,
                                                          Velk::DataModel::DefaultGetValueConverter<T, double, T>>;

} // namespace Velk::Audio::Plugin
