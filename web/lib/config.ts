// Build-time configuration of the front end.

/** The application version shown to users and written into records. */
export const APP_VERSION = '0.159.0';

/** Product name shown as the document title. */
export const PRODUCT_NAME = 'Tempovia';

/** Base address of the maker's service (updates, record upload); empty means none. */
export const SERVICE_BASE_URL: string = __UPDATE_BASE_URL__;

/** Operator contact shown at the end of the legal documents. */
export const OPERATOR_CONTACT = {
  name: 'Tempovia 运营团队',
  phone: '400-000-0000',
};
