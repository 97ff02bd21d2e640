// The access token of the record service, fixed when the front end is built.
// It travels only in the upload's body and is never logged or shown.

const UPLOAD_TOKEN: string = __RECORD_UPLOAD_TOKEN__;

/** The token, or undefined when this build holds none. */
export function getUploadToken(): string | undefined {
  return UPLOAD_TOKEN === '' ? undefined : UPLOAD_TOKEN;
}
