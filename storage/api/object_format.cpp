// Writing and reading an object's attribute block.
#include "api/object_format.h"

Bytes ApiAttribToNet(const ApiObjAttributes& attributes,
                     std::span<uint8_t, kMaxAttribBlock> block) {
    ByteWriter writer(block);
    writer.write(NetAttrib{.infoLength = attributes.infoLength});
    writer.append({static_cast<const uint8_t*>(attributes.info), attributes.infoLength});
    return writer.written();
}

int ApiNetToAttrib(Bytes block, Bytes& information) {
    ByteReader reader(block);
    uint8_t format = block.empty() ? 0 : block[0];
    if (format == OldNetAttrib::kFormat) {
        information = reader.take(reader.read<OldNetAttrib>().infoLength);
    } else if (format == NetAttrib::kFormat) {
        auto header = reader.read<NetAttrib>();
        if (reader.ok() && header.kind != NetAttrib::kApiInformation) {
            return VRN_RC_UNKNOWN_INFO_FORMAT;
        }
        information = reader.take(header.infoLength);
    } else {
        return VRN_RC_UNKNOWN_INFO_FORMAT;
    }
    return reader.ok() ? VRN_RC_OK : VRN_RC_PROTOCOL_ERROR;
}
