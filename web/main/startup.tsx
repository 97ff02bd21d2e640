import { StrictMode, type ComponentType, type ReactNode } from 'react';
import type { Root } from 'react-dom/client';
import type { UpdateConfig } from '../update/updateConfig';
import { APP_VERSION, SERVICE_BASE_URL } from '../lib/config';

export const SCENE_PREVIEW_PATH = '/sports-scene-preview';
export const LOADING_TEXT = '正在载入Velora…';

export type PageKind = 'main' | 'sports-scene-preview';

export function pageFor(pathname: string): PageKind {
  return pathname === SCENE_PREVIEW_PATH ? 'sports-scene-preview' : 'main';
}

// Page modules by kind; a kind without a module gets the main interface.
const PAGE_MODULES: Partial<Record<PageKind, () => Promise<{ default: ComponentType }>>> = {
  main: () => import('../app/RhythmApp'),
  'sports-scene-preview': () => import('../sports/SportsScenePreview'),
};

export interface StartModules {
  Page: ComponentType;
  AutoUpdateGate: ComponentType<{ config: UpdateConfig; children?: ReactNode }>;
  updateConfig: UpdateConfig;
  CloudRecordSync: ComponentType<{ server: string; appVersion: string }>;
}

/** Loads the page module and the gate modules at once; rejects when any of them fails. */
export async function loadStartModules(pathname: string): Promise<StartModules> {
  const loadPage = PAGE_MODULES[pageFor(pathname)] ?? PAGE_MODULES.main!;
  const [page, gate, config, sync, games] = await Promise.all([
    loadPage(),
    import('../update/AutoUpdateGate'),
    import('../update/updateConfig'),
    import('../sync/CloudRecordSync'),
    import('../app/gameRegistry'),
  ]);
  // The upload names and scores each task as its game does.
  const tasks = { taskName: games.uploadNameOf, score: games.scoreRecord };
  const Sync = sync.default;
  const CloudRecordSync = ({ server, appVersion }: { server: string; appVersion: string }) => (
    <Sync server={server} appVersion={appVersion} tasks={tasks} />
  );
  return { Page: page.default, AutoUpdateGate: gate.default, updateConfig: config.updateConfig, CloudRecordSync };
}

export function GateTree({ Page, AutoUpdateGate, updateConfig, CloudRecordSync }: StartModules) {
  return (
    <StrictMode>
      <AutoUpdateGate config={updateConfig}>
        <Page />
        <CloudRecordSync server={SERVICE_BASE_URL} appVersion={APP_VERSION} />
      </AutoUpdateGate>
    </StrictMode>
  );
}

export function showLoadingLine(root: Root): void {
  root.render(<div className="app-loading">{LOADING_TEXT}</div>);
}

/** Replaces the loading line with the gate tree once every module has loaded; a failed load leaves the line. */
export async function mountGateTree(root: Root, pathname: string): Promise<void> {
  let modules: StartModules;
  try {
    modules = await loadStartModules(pathname);
  } catch (failure) {
    console.error(failure);
    return;
  }
  root.render(<GateTree {...modules} />);
}
