#pragma once

#include "vault/VaultContents.h"
#include "vault/VaultError.h"
#include "vault/VaultFile.h"

class ZVCommonCrypto;

// Unlocks a current-format document: checks the password against the check string, then
// decrypts and unarchives the four pieces, gives every row of the three lists a dictionary of
// its own, and relinks records to categories by identifier.
// The held records piece is let go while it is read and put back if it does not read; the
// rest of the pieces is the caller's to release once all worked.
class CurrentFormatDecryptor {
 public:
  // From this size on (some 30,000 records), a records piece that its file also holds has its
  // plaintext let go of as it is read (see decrypt). Below it the memory saved is small, and
  // the planning cost a 10,000-record vault's open and unlock a third more (33 against 25 ms).
  static constexpr qsizetype kLetGoOfPlaintextFrom = qsizetype{16} * 1024 * 1024;

  // A wrong password; a damaged document when the check string verified but a piece would
  // not decrypt or read, or when the salt, IV, check string or digest could check no password.
  // recordsInFile says that the held records piece is the file's own: from
  // kLetGoOfPlaintextFrom on, its plaintext is then let go of as the records are read, and a
  // piece that decrypts but does not read is lost (pieces.records comes back empty), as the
  // file still holds it.
  static VaultResult<VaultContents> decrypt(ZVCommonCrypto& engine, HeldPieces& pieces,
                                            bool clearPinAndSecurity, bool recordsInFile);

  // Gives every record the category named by its categoryID and fills each category's
  // member list and count.
  static void restoreFromSaveOperationContent(const ArrayRef& records, const ArrayRef& categories);
  static DictRef catInArray(const ArrayRef& categories, qint64 uniqueID);
};
