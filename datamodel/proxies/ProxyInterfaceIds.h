#pragma once

// Interface ids that the multi-thread proxy table answers. The capture ids
// are those of the model's capture interfaces; each kind also has ids of
// its own for the proxy interfaces (which give access to IProxyValueUpdate).
namespace Velk::DataModel::ProxyInterfaceIds {

inline constexpr const char* kCaptureParam = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
inline constexpr const char* kCaptureParamProxy = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
inline constexpr const char* kConstCaptureParam = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
inline constexpr const char* kConstCaptureParamProxy = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
inline constexpr const char* kCaptureString = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
inline constexpr const char* kCaptureStringProxy = "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}";
inline constexpr const char* kConstCaptureString = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
inline constexpr const char* kConstCaptureStringProxy = "{38FB6757-9CDB-44F1-AAF0-873477AE0819}";
inline constexpr const char* kCaptureCurve = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
inline constexpr const char* kCaptureCurveProxy = "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}";
inline constexpr const char* kConstCaptureCurve = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";
inline constexpr const char* kConstCaptureCurveProxy = "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}";
inline constexpr const char* kCaptureSurface = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
inline constexpr const char* kCaptureSurfaceProxy = "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}";
inline constexpr const char* kConstCaptureSurface = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";
inline constexpr const char* kConstCaptureSurfaceProxy = "{91338A77-B291-40CF-8C1F-05E09722D0B5}";
inline constexpr const char* kCaptureCustomProperty = "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}";
inline constexpr const char* kCaptureCustomPropertyProxy = "{2224A92F-9E26-465A-910E-FEF1186B5FF1}";
inline constexpr const char* kConstCaptureCustomProperty = "{3DBC9638-F75F-40c4-866D-74377031ECC8}";
inline constexpr const char* kConstCaptureCustomPropertyProxy = "{EF6F657A-84DA-4B14-B207-16850C0956A4}";
inline constexpr const char* kConstAction = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
inline constexpr const char* kConstObjectInfo = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
inline constexpr const char* kValueChangedEventProvider = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
inline constexpr const char* kValueSerialize = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
inline constexpr const char* kValueDeSerialize = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
inline constexpr const char* kValueSerializable = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";

} // namespace Velk::DataModel::ProxyInterfaceIds
