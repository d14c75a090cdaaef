/*
 * Maps a bundle error code to the fixed console text reported for it. kErrorNone yields no text,
 * each listed code its own sentence, and any other value a generic fallback, so the result is
 * always either null or a string literal.
 */
#include "update/BundleError.h"

const char* BundleErrorText(int code) {
    // The texts are the device's console protocol, spelling included.
    switch (code) {
        // Null, not an empty string, marks success, so a caller that prints the text has to check
        // for null first.
        case kErrorNone:
            return nullptr;
        case kErrorOpen:
            return "Can open the bundle file.";
        case kErrorType:
            return "Unknown bundle type.";
        case kErrorVersion:
            return "Unsupported bundle version.";
        case kErrorMagic:
            return "Invalid magic string.";
        case kErrorChecksum:
            return "Invalid bundle head checksum.";
        case kErrorHeadRead:
            return "Read failed during bundle head.";
        case kErrorVerifyState:
            return "Invalid state in verify.";
        case kErrorDigest:
            return "Invalid MD5 of the bundle file.";
        case kErrorVerifyRead:
            return "Read failed during verify.";
        case kErrorEntryHeadRead:
            return "Read failed during file head extract.";
        case kErrorExtractRead:
            return "Read failed during extract.";
        case kErrorWrite:
            return "Write failed during extract.";
        case kErrorDestinationRead:
            return "Failed to read destination file.";
        case kErrorCreate:
            return "Failed to create destination file.";
        case kErrorCompression:
            return "Decompression type not supported.";
        case kErrorLzo:
            return "Error during LZO decompression.";
        case kErrorSizeMismatch:
            return "Decompression size mismatch.";
        case kErrorFileDigest:
            return "Invalid MD5 of extracted file.";
        case kErrorExtractState:
            return "Invalid state in extract.";
        case kErrorLargeCompressed:
            return "Compressed large file.";
        case kErrorLargeSize:
            return "Large file size mismatch.";
        case kErrorSignature:
            return "Invalid signature of the bundle file.";
        case kErrorBundleChanged:
            return "Bundle file changed during update.";
        case kErrorUnusableCa:
            return "Unusable CA file in the bundle.";
    }
    // Any value with no case above, negative ones included, ends here rather than returning null.
    return "Undocumented error";
}
