// The root's store as a hook: one RootStore for the page's life on the page's
// account and training-data stores and browser storage, its state mirrored
// into React, and the views it opens handed to the root.
import { useEffect, useRef, useState } from 'react';
import { getCurrentAccount, signOut } from '../accounts/accountStore';
import { onStorageIssue } from '../lib/storageIssues';
import { appendSessionVerified, appendUnread, loadTrainingData } from '../records/trainingData';
import { readLoggedRecord } from '../records/loggedRecord';
import { loadAudioVolumes, loadSoundMode, saveAudioVolumes, saveSoundMode } from '../engine/audioVolumes';
import { descriptorOf, initialGameConfigs } from './gameRegistry';
import type { ViewId } from './navigation';
import { loadPrescription, savePrescription } from './prescriptionStore';
import { addParticipant, keepHeldFigures, loadAccountData, loadAccountStart, loadParticipantFigures, withStudentParticipant } from './rootData';
import { figureDigests } from './storedFigures';
import { keepRecordsTotals, loadRecordsTally } from './recordsCheckpoint';
import {
  loadPlayMode, loadSelectedParticipantId, loadSmartTempo, savePlayMode, saveSelectedParticipantId, saveSmartTempo,
} from './rootSettings';
import { RootStore, type Change, type RootEnv, type RootState } from './rootStore';

type PageEnv = Omit<RootEnv, 'go' | 'publish'>;

const pageEnv: PageEnv = {
  getCurrentAccount,
  signOut,
  loadAccountStart,
  loadAccountData,
  withStudentParticipant,
  addParticipant,
  loadTrainingData: (accountId) => loadTrainingData(accountId),
  // Each round's figures go beside the log with it, for results read without the history.
  appendSessionVerified: (stored, record, accountId) => appendSessionVerified(stored, record, accountId, figureDigests),
  appendUnread: (record, accountId) => appendUnread(record, accountId, figureDigests),
  loadParticipantFigures,
  loadRecordsTally,
  loadRound: readLoggedRecord,
  keepHeldFigures,
  keepRecordsTotals: (accountId) => void keepRecordsTotals(accountId),
  loadPrescription,
  savePrescription,
  onStorageIssue,
  loadSettings: () => ({
    selectedId: loadSelectedParticipantId(),
    playMode: loadPlayMode(),
    smartTempo: loadSmartTempo(),
    soundMode: loadSoundMode(),
    audioVolumes: loadAudioVolumes(),
    gameConfigs: initialGameConfigs(),
  }),
  loadSelectedId: loadSelectedParticipantId,
  saveSelectedId: saveSelectedParticipantId,
  savePlayMode,
  saveSmartTempo,
  saveSoundMode,
  saveAudioVolumes,
  saveGameConfig: (task, config) => descriptorOf(task)?.config?.save?.(config),
  reportError: (failure) => console.error(failure),
};

export function useRootStore(go: (view: Change<ViewId>) => void): RootState & { store: RootStore } {
  const goRef = useRef(go);
  goRef.current = go;
  const publishRef = useRef<RootEnv['publish']>(() => undefined);
  const [store] = useState(() => new RootStore({
    ...pageEnv,
    go: (view) => goRef.current(view),
    publish: (patch) => publishRef.current(patch),
  }));
  const [state, setState] = useState(() => store.state);
  publishRef.current = (patch) => setState((prev) => ({ ...prev, ...patch }));

  useEffect(() => store.start(), [store]);

  return { ...state, store };
}
