import { useEffect, useState } from 'react';
import { loadOrgProfile, orgProfileChangedEvent, type OrgProfile } from '../accounts/orgProfile';

export function useOrgProfile(): OrgProfile {
  const [profile, setProfile] = useState(loadOrgProfile);
  useEffect(() => {
    const reload = () => setProfile(loadOrgProfile());
    window.addEventListener(orgProfileChangedEvent, reload);
    return () => window.removeEventListener(orgProfileChangedEvent, reload);
  }, []);
  return profile;
}
