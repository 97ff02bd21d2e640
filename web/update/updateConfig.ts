import { SERVICE_BASE_URL } from '../lib/config';

export interface UpdateConfig {
  /** This edition's software id at the update service. */
  slug: string;
  /** Base address of the update service; empty when none is configured. */
  server: string;
  enabled: boolean;
}

export function makeUpdateConfig(server: string): UpdateConfig {
  return { slug: 'tempovia', server, enabled: server !== '' };
}

export const updateConfig: UpdateConfig = makeUpdateConfig(SERVICE_BASE_URL);
