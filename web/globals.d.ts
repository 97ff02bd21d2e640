// Build-time configuration injected by vite.config.ts.
declare const __UPDATE_BASE_URL__: string;
declare const __RECORD_UPLOAD_TOKEN__: string;
