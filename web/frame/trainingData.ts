// The page's training-data store: one instance bound to the shell's
// key-value store files and the web view's browser storage.

import { isDesktopShell } from '../host/bridge';
import { loadStore } from '../host/store';
import { createTrainingDataStore, type StoreLoader, type TrainingDataStore } from './trainingDataStore';
import type { SessionRecord, TrainingData } from './trainingTypes';

let storeLoader: StoreLoader = loadStore;

/** Replaces the key-value store loader (tests run without the shell). */
export function setTrainingStoreLoader(loader: StoreLoader): void {
  storeLoader = loader;
}

const store: TrainingDataStore = createTrainingDataStore({
  loadStore: (path, options) => storeLoader(path, options),
  storage: () => window.localStorage,
  inShell: isDesktopShell,
});

export function loadTrainingData(accountId: string): Promise<TrainingData> {
  return store.loadTrainingData(accountId);
}

export function loadTrainingDataForAccounts(accountIds: string[]): Promise<TrainingData> {
  return store.loadTrainingDataForAccounts(accountIds);
}

export function saveTrainingData(data: TrainingData, accountId: string): Promise<void> {
  return store.saveTrainingData(data, accountId);
}

export function appendSessionVerified(data: TrainingData, record: SessionRecord, accountId: string): Promise<TrainingData> {
  return store.appendSessionVerified(data, record, accountId);
}

export { newParticipant, ageFromBirthDate } from './participants';
